/*
 * Holds the two commands that take their codes from the operator: one pair from the options, or
 * many from a file. Both start from requestFrom, which copies the shared switches, add their pairs
 * and hand the request to renameInSections, whose result is the exit code. The batch also passes
 * on the problems its parser found.
 */
#include "cli/exit_codes.h"
#include "cli/rename_runs.h"
#include "cli/usage.h"
#include "commands.h"
#include "rename/request/batch.h"

#include <QCoreApplication>
#include <QFile>

#include <optional>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

// Shared by both commands. The connection values reach run() as its own argument, so requestFrom
// reads only the other two.
const QStringList kRenameOptions{QStringLiteral("connection"), QStringLiteral("dry-run"), QStringLiteral("merge")};

// The message is printed here, so a caller that gets nullopt only has to return its exit code. An
// empty file is not a failure: it gives an empty array.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printUsage(Text::tr("無法讀取 %1：%2..!").arg(path, file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// Pairs are left for the caller to fill in, and so are the checks where the default will not do.
PairsRequest requestFrom(const QCommandLineParser &parser)
{
    PairsRequest request;
    request.dryRun = parser.isSet(QStringLiteral("dry-run"));
    request.merge = parser.isSet(QStringLiteral("merge"));
    return request;
}

// --old CODE --new CODE, kept exactly as typed: no trimming, no comment, no second line.
class RenameCommand : public Command {
  public:
    // Empty because no single option asks for this command: commandOf falls back to the last entry
    // of commands() when no other command's option is set, so this one has to stay last in that
    // list.
    QString option() const override { return {}; }
    QStringList others() const override
    {
        // Both codes' options must be listed here: commandOf refuses any option that is neither
        // option() nor in others(), and with option() empty it would otherwise turn away --old and
        // --new themselves.
        return QStringList{QStringLiteral("old"), QStringLiteral("new")} + kRenameOptions;
    }
    QList<OptionHelp> ownOptions() const override
    {
        return {
            {{QStringLiteral("old")},
             QStringLiteral(QT_TRANSLATE_NOOP("help", "代號")),
             QT_TRANSLATE_NOOP("help", "員工目前的代號。")},
            {{QStringLiteral("new")},
             QStringLiteral(QT_TRANSLATE_NOOP("help", "代號")),
             QT_TRANSLATE_NOOP("help", "要改成的代號（尚未使用）。")},
        };
    }
    const char *usage() const override
    {
        return QT_TRANSLATE_NOOP("help", "--old 代號 --new 代號 [--connection 名稱]... [--dry-run] [--merge]");
    }
    bool renames() const override { return true; }
    int run(const QCommandLineParser &parser, const QStringList &connections) const override
    {
        PairsRequest request = requestFrom(parser);
        // commandOf has already made sure that both options were given, but either value may still
        // be an empty string.
        request.pairs = {{0, parser.value(QStringLiteral("old")), parser.value(QStringLiteral("new"))}};
        return renameInSections(request, connections);
    }
};

// --batch FILE: every line's pair in one run.
class BatchCommand : public Command {
  public:
    QString option() const override { return QStringLiteral("batch"); }
    QStringList others() const override { return kRenameOptions; }
    QList<OptionHelp> ownOptions() const override
    {
        return {
            {{QStringLiteral("batch")},
             QStringLiteral(QT_TRANSLATE_NOOP("help", "檔案")),
             QT_TRANSLATE_NOOP("help", "在一個交易中更新檔案（UTF-8）中每一行「原代號,新代號」。")},
        };
    }
    const char *usage() const override
    {
        return QT_TRANSLATE_NOOP("help", "--batch 檔案 [--connection 名稱]... [--dry-run] [--merge]");
    }
    bool renames() const override { return true; }
    int run(const QCommandLineParser &parser, const QStringList &connections) const override
    {
        PairsRequest request = requestFrom(parser);
        request.path = parser.value(QStringLiteral("batch"));
        // The file is read in full before renameInSections is called, so an unreadable one ends
        // the command with no rename begun.
        const std::optional<QByteArray> file = readFile(request.path);
        if (!file)
            return kUsage;
        const rename::Batch batch = rename::parseBatch(*file);
        request.pairs = batch.pairs;
        // Problems in the file do not end the command here; they travel with the pairs, and
        // renameInSections receives both.
        request.problems = batch.problems;
        request.checks = rename::RenameRequest::Checks::Batch;
        return renameInSections(request, connections);
    }
};

} // namespace

std::unique_ptr<Command> renameCommand()
{
    return std::make_unique<RenameCommand>();
}

std::unique_ptr<Command> batchCommand()
{
    return std::make_unique<BatchCommand>();
}

} // namespace vondal::cli
