#include "rename_plan.h"

#include "catalog_facts.h"
#include "code_equality.h"
#include "code_fit.h"
#include "history_merge.h"
#include "key_consequences.h"
#include "reference_order.h"
#include "rename/sql/rename_statement.h"
#include "row_counts.h"
#include "table_checks.h"
#include "table_discovery.h"
#include "update_triggers.h"

#include <QCoreApplication>

namespace vondal::rename {
namespace {

// Columns a refusal names; the others are counted.
constexpr qsizetype kRefusalsShown = 8;

bool holdsRowsOf(db::Channels &channels, const QByteArray &table, const QString &column, const QString &code)
{
    const QByteArray quoted = quotedIdentifier(column.toLatin1());
    channels.lookup.lookup(
        db::EncodedSql{"SELECT FIRST 1 1 FROM " + quotedIdentifier(table) + " WHERE " + quoted + " = ?"}, {code});
    return channels.lookup.recordCount() > 0;
}

// One line per kind of reason: the pair itself when it is alone, else how many and the first.
QStringList leftOutLines(const ColumnType &type, const QList<CodePair> &oldMisfits, const QList<CodePair> &newMisfits)
{
    QStringList lines;
    if (oldMisfits.size() == 1)
        lines << QCoreApplication::translate("rename", "%1 容不下原員工代號 %2，略過..!")
                     .arg(type.described(), oldMisfits.first().oldCode);
    else if (!oldMisfits.isEmpty())
        lines << QCoreApplication::translate("rename", "%1 容不下 %2 組代號的原員工代號（%3 等），略過..!")
                     .arg(type.described())
                     .arg(oldMisfits.size())
                     .arg(oldMisfits.first().oldCode);
    if (newMisfits.size() == 1)
        lines << QCoreApplication::translate("rename", "%1 容不下新員工代號 %2，也沒有資料使用原員工代號 %3，略過..!")
                     .arg(type.described(), newMisfits.first().newCode, newMisfits.first().oldCode);
    else if (!newMisfits.isEmpty())
        lines << QCoreApplication::translate(
                     "rename", "%1 容不下 %2 組代號的新員工代號（%3 等），也沒有資料使用其原員工代號，略過..!")
                     .arg(type.described())
                     .arg(newMisfits.size())
                     .arg(newMisfits.first().newCode);
    return lines;
}

// Sorts the pairs of one table into those its statement renames and those left out; a pair
// whose rows the column could not take is a refusal.
void placePairs(db::Channels &channels, const CodeFit &fit, const QString &column, PlannedTable &table,
                const QList<CodePair> &pairs, QStringList &refusals)
{
    QList<CodePair> oldMisfits, newMisfits;
    for (qsizetype index = 0; index < pairs.size(); ++index) {
        const CodePair &pair = pairs[index];
        if (!fit.holds(table.type, pair.oldCode)) {
            oldMisfits << pair;
            if (fit.holds(table.type, pair.newCode))
                table.newCodeOnly << index;
        } else if (fit.holds(table.type, pair.newCode)) {
            table.pairs << index;
        } else if (!holdsRowsOf(channels, table.table, column, pair.oldCode)) {
            newMisfits << pair;
        } else {
            refusals << QCoreApplication::translate("rename",
                                                    "%1.%2 是 %3，有資料使用原員工代號 %4，卻容不下新員工代號 %5..!")
                            .arg(readableCatalogName(table.table), column, table.type.described(), pair.oldCode,
                                 pair.newCode);
        }
    }
    table.leftOut = leftOutLines(table.type, oldMisfits, newMisfits);
}

const PlannedTable *plannedTable(const QList<PlannedPass> &passes, const QByteArray &table, const QString &column)
{
    for (const PlannedPass &pass : passes)
        if (columnName(pass.column) == column)
            for (const PlannedTable &planned : pass.tables)
                if (unpaddedCatalogName(planned.table) == unpaddedCatalogName(table))
                    return &planned;
    return nullptr;
}

// A table the login may not update, and the database's own mode.
QStringList accessRefusals(const WriteAccess &access, const QList<PlannedPass> &passes, RunSnapshot *snapshot)
{
    QList<std::pair<QByteArray, QString>> renamed;
    for (const PlannedPass &pass : passes)
        for (const PlannedTable &table : pass.tables)
            if (!table.pairs.isEmpty())
                renamed.append({table.table, columnName(pass.column)});
    if (snapshot)
        *snapshot = {access.transaction(), access.aloneAtStart()};
    return access.problems(renamed);
}

// Keys through which rows refer to a code the run renames: without a cascade, or with one into a
// column that cannot hold the new code (a code column itself is refused by its own plan).
QStringList keyRefusals(db::Channels &channels, const QList<PlannedPass> &passes, const QList<CodePair> &pairs,
                        const QList<KeyOnCode> &keys, const CodeFit &fit)
{
    QList<CodesInColumn> columns;
    QList<std::pair<const KeyOnCode *, QString>> counted; // the key, and the new code it cannot take
    for (const KeyOnCode &key : keys) {
        const PlannedTable *referred = plannedTable(passes, key.referred, key.referredColumn);
        const bool cascades = key.updateRule == QLatin1String("CASCADE");
        if (!referred || (cascades && isCodeColumn(key.referringColumn)))
            continue;
        QStringList codes;
        QString misfit;
        for (qsizetype pair : referred->pairs) {
            const CodePair &codePair = pairs[pair];
            if (!fit.holds(key.referringType, codePair.oldCode))
                continue;
            if (cascades && fit.holds(key.referringType, codePair.newCode))
                continue;
            codes << codePair.oldCode;
            if (misfit.isEmpty() && cascades)
                misfit = codePair.newCode;
        }
        if (codes.isEmpty())
            continue;
        columns.append({key.referring, key.referringColumn, key.referringType, codes});
        counted.append({&key, misfit});
    }
    const QList<quint64> rows = countRowsHolding(channels, columns);
    QStringList refusals;
    for (qsizetype i = 0; i < counted.size(); ++i)
        if (rows[i] > 0)
            refusals << keyConsequenceText(*counted[i].first, rows[i], counted[i].second);
    return refusals;
}

[[noreturn]] void refuseWith(const QStringList &shown)
{
    throw SchemaRefusal(refusalText(shown));
}

[[noreturn]] void refuse(const QStringList &refusals)
{
    // A database of many tables would list them all: the first few say what is wrong.
    QStringList shown = refusals.mid(0, kRefusalsShown);
    if (refusals.size() > kRefusalsShown)
        shown
            << QCoreApplication::translate("rename", "另有 %1 個欄位也是如此..!").arg(refusals.size() - kRefusalsShown);
    refuseWith(shown);
}

} // namespace

QString refusalText(QStringList shown)
{
    return (shown << QCoreApplication::translate("rename", "未更新任何資料..!")).join(u'\n');
}

QList<PlannedPass> planRename(db::Channels &channels, const QList<CodePair> &pairs, MergeGrounds *grounds,
                              const RowsGiven &rowsGiven, RunSnapshot *snapshot)
{
    QList<PlannedPass> passes;
    QList<TypedColumn> columns;
    QStringList codes;
    for (const CodePair &pair : pairs)
        codes << pair.oldCode << pair.newCode;
    // The catalog in one request, whatever the number of tables: both passes' columns, every key
    // on a code (which also orders the passes), the triggers and the login's rights.
    const CatalogFacts facts = readCatalogFacts(channels.lookup);
    const QList<QList<TableColumn>> &found = facts.columns;
    const QList<KeyOnCode> &keys = facts.keys;
    const QList<CodeReference> references = codeReferences(keys);
    for (CodeColumn column : {CodeColumn::EmployeeId, CodeColumn::ChangedBy}) {
        const QList<TableColumn> ordered =
            orderedByReferences(found[column == CodeColumn::EmployeeId ? 0 : 1], column, references);
        PlannedPass pass{column, {}};
        for (const TableColumn &table : ordered) {
            pass.tables.append({table.table, table.type, {}, {}, {}, {}});
            columns.append({table.table, columnName(column).toLatin1(), table.type});
        }
        passes.append(pass);
    }
    if (columns.isEmpty())
        return passes;
    // The referring columns' types decide which old codes their rows can hold.
    QList<TypedColumn> fitColumns = columns;
    for (const KeyOnCode &key : keys)
        fitColumns.append({key.referring, key.referringColumn, key.referringType});
    const QHash<QByteArray, QStringList> &triggers = facts.triggers;
    const CodeFit fit = askWhichCodesFit(channels, fitColumns, codes);
    QStringList refusals;
    for (PlannedPass &pass : passes)
        for (PlannedTable &table : pass.tables) {
            table.triggers = triggers.value(unpaddedCatalogName(table.table));
            placePairs(channels, fit, columnName(pass.column), table, pairs, refusals);
        }
    refusals = accessRefusals(facts.access, passes, snapshot) + refusals;
    refusals += keyRefusals(channels, passes, pairs, keys, fit);
    refusals += tableCheckRefusals(channels, passes, pairs, facts.checkedTables);
    const CodeEqualities equalities = findCodeEqualities(channels, passes, pairs);
    refusals += equalities.refusals;
    if (!refusals.isEmpty())
        refuse(refusals);
    if (grounds)
        *grounds = mergeGroundsBefore(channels, passes, pairs, equalities, keys, rowsGiven);
    return passes;
}

} // namespace vondal::rename
