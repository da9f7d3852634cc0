#include "journal_attempts.h"

#include "db/connection_config.h"
#include "history_table.h"
#include "run_report.h"
#include "usage.h"

#include <QCoreApplication>
#include <algorithm>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

// A section of the connections file as the journal may name it.
struct SectionNames {
    QString section;
    QString database; // as configured: records of older versions name only this
};

// Whether an attempt's records name the section: by the section they were run in, among the
// sections of a run over several, or (records of older versions) by its database.
bool namesSection(const QList<rename::JournalRecord> &attempt, const SectionNames &names)
{
    for (const rename::JournalRecord &record : attempt) {
        if (record.connection.compare(names.section, Qt::CaseInsensitive) == 0 ||
            (record.connection.isEmpty() && record.database.split(u',').contains(names.section, Qt::CaseInsensitive)))
            return true;
        if (record.connection.isEmpty() && !names.database.isEmpty() && record.database == names.database)
            return true;
    }
    return false;
}

} // namespace

std::function<bool(const QList<rename::JournalRecord> &)> ofSections(const QStringList &sections)
{
    QList<SectionNames> wanted;
    for (const QString &section : sections)
        wanted.append({section, db::ConnectionConfig(QStringLiteral("SQLConnection1"), section).configuredDatabase()});
    return [wanted](const QList<rename::JournalRecord> &attempt) {
        return wanted.isEmpty() || std::any_of(wanted.begin(), wanted.end(),
                                               [&](const SectionNames &names) { return namesSection(attempt, names); });
    };
}

std::optional<QList<rename::JournalRecord>> attemptById(const QList<rename::JournalRecord> &records,
                                                        const QString &prefix, const QStringList &sections)
{
    const auto belongs = ofSections(sections);
    QList<QList<rename::JournalRecord>> found = attemptsWithId(records, prefix);
    found.removeIf([&](const QList<rename::JournalRecord> &attempt) { return !belongs(attempt); });
    if (found.isEmpty()) {
        printUsage(Text::tr("日誌中沒有執行 %1..!").arg(printable(prefix)));
        return std::nullopt;
    }
    if (found.size() > 1) {
        QStringList ids;
        for (const QList<rename::JournalRecord> &attempt : found)
            ids << attemptId(attempt);
        printUsage(Text::tr("%1 符合 %2 次執行（%3），請多給幾個字..!")
                       .arg(printable(prefix))
                       .arg(found.size())
                       .arg(ids.join(QStringLiteral(", "))));
        return std::nullopt;
    }
    return found.first();
}

} // namespace vondal::cli
