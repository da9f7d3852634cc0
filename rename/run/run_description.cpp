/*
 * Writes a run's description as one line of text and reads it back, with percent-encoding keeping
 * blanks and commas out of the fields. describeRun and the pattern in parseRunDescription must
 * change together, as both spell the same words in the same order. The parser gives either a whole
 * run or nothing.
 */
#include "run_description.h"

#include <QRegularExpression>
#include <QUrl>

namespace vondal::rename {
namespace {

// Encodes the field's UTF-8 bytes: "A 1,B" becomes "A%201%2CB".
QByteArray encoded(const QString &field)
{
    return QUrl::toPercentEncoding(field);
}

std::optional<QString> decoded(const QString &field)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(field.toLatin1());
    QString text = QString::fromUtf8(bytes);
    // fromUtf8 replaces invalid bytes instead of failing, so the text is encoded again and
    // compared: %FF decodes to one byte, comes back as three, and is refused.
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

// A percent-encoded field: unreserved characters and escapes only.
const QString kField = QStringLiteral("([A-Za-z0-9._~%-]+)");
// A comma here can only separate members, since one inside a name is written %2C.
const QString kList = QStringLiteral("([A-Za-z0-9._~%-]+(?:,[A-Za-z0-9._~%-]+)*)");
// The earlier version wrote the sections' names as they are: anything but blanks, control
// characters and commas.
const QString kRawList = QStringLiteral("([^\\x00-\\x20\\x7f,]+(?:,[^\\x00-\\x20\\x7f,]+)*)");

} // namespace

QByteArray describeRun(const RunDescription &run)
{
    // The pattern wants at least one character in every field, so the id, members, witness and
    // codes must not be empty if the text is to be read back.
    QByteArrayList members;
    for (const QString &member : run.members)
        members << encoded(member);
    return "EmpCode run " + encoded(run.runId) + " over " + members.join(',') + " witness " + encoded(run.witness) +
           " old " + encoded(run.oldCode) + " new " + encoded(run.newCode) + (run.finish ? " finish" : "");
}

std::optional<RunDescription> parseRunDescription(const QByteArray &description)
{
    static const QRegularExpression format(
        QStringLiteral("\\AEmpCode run %1 over %2(?: witness %1 old %1 new %1( finish)?)?\\z").arg(kField, kList));
    // Latin-1 maps each byte to one character, so a byte outside ASCII fails to match.
    const QRegularExpressionMatch match = format.match(QString::fromLatin1(description));
    if (!match.hasMatch())
        return std::nullopt;
    RunDescription run;
    std::optional<QString> id = decoded(match.captured(1));
    if (!id)
        return std::nullopt;
    run.runId = *id;
    for (const QString &member : match.captured(2).split(u',')) {
        std::optional<QString> name = decoded(member);
        if (!name)
            return std::nullopt;
        run.members << *name;
    }
    // Groups 3 to 5 match together or not at all, so testing the witness is enough.
    if (match.hasCaptured(3)) {
        const std::optional<QString> witness = decoded(match.captured(3)), oldCode = decoded(match.captured(4)),
                                     newCode = decoded(match.captured(5));
        if (!witness || !oldCode || !newCode)
            return std::nullopt;
        run.witness = *witness;
        run.oldCode = *oldCode;
        run.newCode = *newCode;
        run.finish = match.hasCaptured(6);
    }
    return run;
}

QString printableDescription(const QByteArray &description)
{
    QString text;
    for (QChar c : QString::fromUtf8(description)) {
        // Control characters below the blank, DEL and 0x80 to 0x9f: a newline prints as \x0a.
        if (c.unicode() < u' ' || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

} // namespace vondal::rename
