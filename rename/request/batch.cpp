#include "batch.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <variant>

namespace vondal::rename {
namespace {

std::optional<QString> decodedLine(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    if (text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// A file saved as UTF-16 (as Windows' Notepad offers) is read by its byte-order mark; one without
// the mark is told in one line, rather than a wrong character on every line.
std::variant<QByteArray, PairProblem> asUtf8(const QByteArray &file)
{
    const bool little = file.startsWith("\xFF\xFE"), big = file.startsWith("\xFE\xFF");
    if (little || big) {
        QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = utf16.decode(file.mid(2));
        if (utf16.hasError())
            return PairProblem{0, PairProblem::Kind::Malformed,
                               QCoreApplication::translate("rename", "不是有效的 UTF-16 文字..!")};
        return text.toUtf8();
    }
    if (file.contains('\0'))
        return PairProblem{
            0, PairProblem::Kind::Malformed,
            QCoreApplication::translate("rename", "檔案含有 NUL 字元，可能是沒有 BOM 的 UTF-16 檔案；請存成 UTF-8..!")};
    return file;
}

// A '#' after a blank begins a comment that runs to the end of the line; a '#' within a code
// (A#1) is part of it.
QString withoutComment(const QString &line)
{
    for (qsizetype i = 1; i < line.size(); ++i)
        if (line[i] == u'#' && line[i - 1].isSpace())
            return line.left(i);
    return line;
}

} // namespace

Batch parseBatch(const QByteArray &file)
{
    Batch batch;
    const std::variant<QByteArray, PairProblem> utf8 = asUtf8(file);
    if (const PairProblem *problem = std::get_if<PairProblem>(&utf8)) {
        batch.problems.append(*problem);
        return batch;
    }
    QList<PairProblem> lineProblems;
    const QList<QByteArray> lines = std::get<QByteArray>(utf8).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        const std::optional<QString> text = decodedLine(lines[i]);
        if (!text) {
            lineProblems.append({line, PairProblem::Kind::Malformed,
                                 QCoreApplication::translate("rename", "不是有效的 UTF-8 文字..!")});
            continue;
        }
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const QStringList fields = withoutComment(*text).split(u',');
        if (fields.size() != 2) {
            lineProblems.append(
                {line, PairProblem::Kind::Malformed,
                 QCoreApplication::translate("rename", "應為「原代號,新代號」，卻有 %1 個欄位..!").arg(fields.size())});
            continue;
        }
        // Input methods leave full-width and no-break blanks behind; trimmed() removes those too.
        batch.pairs.append({line, fields[0].trimmed(), fields[1].trimmed()});
    }
    batch.problems = lineProblems;
    if (lineProblems.isEmpty() || !batch.pairs.isEmpty())
        batch.problems += checkPairs(batch.pairs);
    // Only well-formed pairs go on to the database's checks.
    QSet<int> faulty;
    for (const PairProblem &problem : std::as_const(batch.problems))
        if (problem.kind == PairProblem::Kind::BlankOld || problem.kind == PairProblem::Kind::BlankNew ||
            problem.kind == PairProblem::Kind::ControlInOld || problem.kind == PairProblem::Kind::ControlInNew)
            faulty.insert(problem.line);
    batch.pairs.removeIf([&](const CodePair &pair) { return faulty.contains(pair.line); });
    sortByLine(batch.problems);
    return batch;
}

void checkBatchAgainstDatabase(Batch &batch, db::LookupChannel &lookup)
{
    batch.problems += problemsInDatabase(batch.pairs, lookUpPairs(lookup, batch.pairs), true);
    sortByLine(batch.problems);
}

} // namespace vondal::rename
