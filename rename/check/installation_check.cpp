/*
 * Gathers the findings about one section's database into a single InstallationCheck, one step
 * after another. Once the connection is open, the catalog is read in one read-only transaction and
 * a sample of EMPLOYEE's rows in a second, with a separate place for the error of each. The order
 * matters: the sample relies on what was found about EMPLOYEE, and the write check on the tables
 * found for both code columns.
 */
#include "installation_check.h"

#include "db/db_error.h"
#include "db/section_problem.h"
#include "db/transaction_scope.h"
#include "rename/plan/table_discovery.h"
#include "rename/plan/write_access.h"
#include "rename/run/chain_limbo.h"

namespace vondal::rename {
namespace {

// The query that uses this has no ORDER BY, so which rows make up the sample is the server's
// choice; the limit bounds the work on a large table.
constexpr int kSampleRows = 200;

void readDatabase(db::LookupChannel &lookup, InstallationCheck &check)
{
    lookup.lookup(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION'), MON$ODS_MAJOR, MON$ODS_MINOR, "
                                 "MON$PAGE_SIZE, MON$FORCED_WRITES FROM MON$DATABASE"),
                  {});
    check.serverVersion = lookup.fieldAsString(0);
    check.ods = lookup.fieldAsString(1) + u'.' + lookup.fieldAsString(2);
    check.pageSize = lookup.fieldAsString(3).toInt();
    check.forcedWrites = lookup.fieldAsString(4).toInt() == 1;
}

void readEmployeeTable(db::LookupChannel &lookup, InstallationCheck &check)
{
    lookup.lookup(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                 "WHERE RDB$RELATION_NAME = 'EMPLOYEE'"),
                  {});
    QStringList columns;
    for (; !lookup.eof(); lookup.next())
        columns << lookup.fieldAsString(0);
    check.employeeTable = !columns.isEmpty();
    // Without the table both names end up here as missing; with only EMPLOYEE_ID present, the list
    // is just EMPLOYEE_NAME.
    for (const QString &needed : {QStringLiteral("EMPLOYEE_ID"), QStringLiteral("EMPLOYEE_NAME")})
        if (!columns.contains(needed))
            check.employeeColumnsMissing << needed;
}

// The codes and names as the rename will read them: bytes that are not text in the connection's
// code page would be shown and compared wrongly.
void readSample(db::Channels &channels, InstallationCheck &check)
{
    const QByteArray charSet = channels.connection.charSet();
    check.charSet = charSet.isEmpty() ? QStringLiteral("NONE") : QString::fromLatin1(charSet);
    const db::TextCodec codec = db::TextCodec::forServerCharSet(charSet);
    check.converter = QString::fromLatin1(codec.converter());
    // Without the table or one of its columns the query below would fail, and sampleProblem would
    // repeat what these two fields already tell.
    if (!check.employeeTable || !check.employeeColumnsMissing.isEmpty())
        return;
    db::LookupChannel &lookup = channels.lookup;
    lookup.lookup(QStringLiteral("SELECT FIRST %1 EMPLOYEE_ID, EMPLOYEE_NAME FROM EMPLOYEE").arg(kSampleRows), {});
    for (; !lookup.eof(); lookup.next()) {
        ++check.sampleRows;
        // One test for both columns, so a row with two bad texts still counts once and
        // sampleFaults cannot exceed sampleRows. The raw bytes are tested because a decoded string
        // would no longer show the fault.
        if (!codec.decodesCleanly(lookup.fieldAsBytes(0)) || !codec.decodesCleanly(lookup.fieldAsBytes(1)))
            ++check.sampleFaults;
    }
}

// What would stop any rename at its first statement in a table.
QStringList writeProblems(db::LookupChannel &lookup, const QList<QList<TableColumn>> &passes)
{
    QList<std::pair<QByteArray, QString>> columns;
    // List 0 belongs to EmployeeId and list 1 to ChangedBy, the same order the two table counts in
    // checkInstallation rely on. value() yields an empty list where a pass is absent.
    for (CodeColumn column : {CodeColumn::EmployeeId, CodeColumn::ChangedBy})
        for (const TableColumn &table : passes.value(column == CodeColumn::EmployeeId ? 0 : 1))
            columns.append({table.table, columnName(column)});
    return WriteAccess::read(lookup).problems(columns);
}

} // namespace

InstallationCheck checkInstallation(const QString &section, db::Channels &channels)
{
    InstallationCheck check;
    check.section = section;
    if (const std::optional<QString> problem = db::sectionProblem(section)) {
        check.problem = *problem;
        return check;
    }
    try {
        channels.connection.open();
        check.runsInLimbo = static_cast<int>(runsInLimbo(channels).size());
        const db::TransactionScope readOnly(channels.connection, db::TransactionScope::UndoLog::Kept,
                                            db::TransactionScope::Access::ReadOnly);
        readDatabase(channels.lookup, check);
        readEmployeeTable(channels.lookup, check);
        const QList<QList<TableColumn>> passes = findTableColumnsOfBoth(channels.lookup);
        check.employeeIdTables = static_cast<int>(passes.value(0).size());
        check.changedByTables = static_cast<int>(passes.value(1).size());
        check.writeProblems = writeProblems(channels.lookup, passes);
    } catch (const db::DbError &error) {
        check.problem = error.message();
        return check;
    }
    // EMPLOYEE's rows can be what fails to read: a run in limbo holds some of them.
    try {
        const db::TransactionScope readOnly(channels.connection, db::TransactionScope::UndoLog::Kept,
                                            db::TransactionScope::Access::ReadOnly);
        readSample(channels, check);
    } catch (const db::DbError &error) {
        // Kept apart from `problem`, so reachable() still holds and the catalog's findings stay
        // usable, while renamable() turns false.
        check.sampleProblem = error.message();
    }
    return check;
}

} // namespace vondal::rename
