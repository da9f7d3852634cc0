/*
 * Decides, before anything is updated, which pairs each table's statement will rename and which
 * are left out. planRename() reads the columns, foreign keys and triggers from the catalog, orders
 * the tables of each pass and asks which codes fit which column. placePairs() then sorts the pairs
 * table by table, looking into the data only when a new code does not fit. Refusals from both
 * passes are collected and thrown together as one SchemaRefusal, so a caller gets either a
 * complete plan or none.
 */
#include "rename_plan.h"

#include "catalog_name.h"
#include "code_fit.h"
#include "reference_order.h"
#include "rename_statement.h"
#include "update_triggers.h"

#include <QCoreApplication>

namespace vondal::rename {
namespace {

// Columns a refusal names; the others are counted.
constexpr qsizetype kRefusalsShown = 8;

// Asks for one row at most, since only the existence of a match matters, not the number. The code
// travels as a parameter, while the identifiers have to be quoted into the text.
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
    // The two lists are worded separately: one misfit is named by its code, five are given as the
    // count 5 and the first code. No misfits give no lines, which renamePass() takes as nothing to
    // report.
    QStringList lines;
    if (oldMisfits.size() == 1)
        lines << QCoreApplication::translate("rename", "%1 容不下原員工代號 %2，略過..!")
                     .arg(type.declared(), oldMisfits.first().oldCode);
    else if (!oldMisfits.isEmpty())
        lines << QCoreApplication::translate("rename", "%1 容不下 %2 組代號的原員工代號（%3 等），略過..!")
                     .arg(type.declared())
                     .arg(oldMisfits.size())
                     .arg(oldMisfits.first().oldCode);
    if (newMisfits.size() == 1)
        lines << QCoreApplication::translate("rename", "%1 容不下新員工代號 %2，也沒有資料使用原員工代號 %3，略過..!")
                     .arg(type.declared(), newMisfits.first().newCode, newMisfits.first().oldCode);
    else if (!newMisfits.isEmpty())
        lines << QCoreApplication::translate(
                     "rename", "%1 容不下 %2 組代號的新員工代號（%3 等），也沒有資料使用其原員工代號，略過..!")
                     .arg(type.declared())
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
        // A code the column cannot hold cannot stand in any of its rows, so the pair is left out
        // without a query.
        if (!fit.holds(table.type, pair.oldCode)) {
            oldMisfits << pair;
        } else if (fit.holds(table.type, pair.newCode)) {
            // Kept as the pair's index in `pairs`, so the entry has meaning only together with
            // that same list in the same order.
            table.pairs << index;
        } else if (!holdsRowsOf(channels, table.table, column, pair.oldCode)) {
            // In a column of six characters, renaming A12345 to A1234567 ends here if no row holds
            // A12345, as there is nothing to change. If a row does hold it, the pair is a refusal.
            newMisfits << pair;
        } else {
            // Collected instead of thrown, so that one message can cover several columns and
            // pairs.
            refusals << QCoreApplication::translate("rename",
                                                    "%1.%2 是 %3，有資料使用原員工代號 %4，卻容不下新員工代號 %5..!")
                            .arg(readableCatalogName(table.table), column, table.type.declared(), pair.oldCode,
                                 pair.newCode);
        }
    }
    table.leftOut = leftOutLines(table.type, oldMisfits, newMisfits);
}

} // namespace

QList<PlannedPass> planRename(db::Channels &channels, const QList<CodePair> &pairs)
{
    QList<PlannedPass> passes;
    QList<TypedColumn> columns;
    QStringList codes;
    for (const CodePair &pair : pairs)
        codes << pair.oldCode << pair.newCode;
    // The catalog in three requests, whatever the number of tables: both passes' columns, both
    // passes' keys, and the triggers.
    const QList<QList<TableColumn>> found = findTableColumnsOfBoth(channels.lookup);
    // With one table or none across both passes there is no order to settle, and the request is
    // saved.
    const QList<CodeReference> references =
        found[0].size() + found[1].size() > 1 ? findCodeReferences(channels.lookup) : QList<CodeReference>();
    for (CodeColumn column : {CodeColumn::EmployeeId, CodeColumn::ChangedBy}) {
        // The index follows findTableColumnsOfBoth(), which returns EMPLOYEE_ID's tables first and
        // CHG_USER's second.
        const QList<TableColumn> ordered =
            orderedByReferences(found[column == CodeColumn::EmployeeId ? 0 : 1], column, references);
        PlannedPass pass{column, {}};
        for (const TableColumn &table : ordered) {
            pass.tables.append({table.table, table.type, {}, {}, {}});
            columns.append({table.table, columnName(column).toLatin1(), table.type});
        }
        passes.append(pass);
    }
    // Both passes are returned with empty table lists, which renamePass() skips; the trigger and
    // fit requests would have nothing to ask about.
    if (columns.isEmpty())
        return passes;
    const QHash<QByteArray, QStringList> triggers = findUpdateTriggers(channels.lookup);
    // Asked once for the columns of both passes and for old and new codes together, so
    // placePairs() can look up either side of a pair.
    const CodeFit fit = askWhichCodesFit(channels, columns, codes);
    QStringList refusals;
    for (PlannedPass &pass : passes)
        for (PlannedTable &table : pass.tables) {
            // The triggers are keyed by unpadded names; a padded one would miss and silently give
            // an empty list.
            table.triggers = triggers.value(unpaddedCatalogName(table.table));
            placePairs(channels, fit, columnName(pass.column), table, pairs, refusals);
        }
    if (!refusals.isEmpty()) {
        // A database of many tables would list them all: the first few say what is wrong.
        QStringList shown = refusals.mid(0, kRefusalsShown);
        // Eleven refusals show the first eight and then a line counting the other three.
        if (refusals.size() > kRefusalsShown)
            shown << QCoreApplication::translate("rename", "另有 %1 個欄位也是如此..!")
                         .arg(refusals.size() - kRefusalsShown);
        throw SchemaRefusal(shown.join(u'\n') + u'\n' + QCoreApplication::translate("rename", "未更新任何資料..!"));
    }
    return passes;
}

} // namespace vondal::rename
