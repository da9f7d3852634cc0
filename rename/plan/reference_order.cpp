/*
 * Turns foreign keys between equal code columns into an order for the tables of one pass. Each key
 * becomes a "referring waits for referred" edge between table positions, edges that lie on a cycle
 * are dropped, and the tables are then placed one at a time, the earliest one that waits for
 * nothing first. Names are compared without the catalog's padding, while the returned entries are
 * the caller's own.
 */
#include "reference_order.h"

#include "rename/sql/rename_statement.h"
#include "table_discovery.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace vondal::rename {
namespace {

} // namespace

QList<CodeReference> codeReferences(const QList<KeyOnCode> &keys)
{
    QList<CodeReference> references;
    // A CHG_USER column that refers to an EMPLOYEE_ID is passed over: the two are renamed in
    // different passes, so the key cannot order tables within one.
    for (const KeyOnCode &key : keys)
        if (isCodeColumn(key.referringColumn) && QString::fromLatin1(key.referringColumn) == key.referredColumn)
            references.append({key.referring, key.referred,
                               key.referredColumn == columnName(CodeColumn::EmployeeId) ? CodeColumn::EmployeeId
                                                                                        : CodeColumn::ChangedBy});
    return references;
}

QList<TableColumn> orderedByReferences(const QList<TableColumn> &tables, CodeColumn column,
                                       const QList<CodeReference> &references)
{
    QHash<QByteArray, qsizetype> indexOf;
    for (qsizetype i = 0; i < tables.size(); ++i)
        indexOf.insert(unpaddedCatalogName(tables[i].table), i);
    // waitsFor[i]: the tables that must come before table i.
    QList<QList<qsizetype>> waitsFor(tables.size());
    for (const CodeReference &reference : references) {
        if (reference.column != column)
            continue;
        // -1 marks a table that is not among this pass's tables; such a key has nothing to order
        // here.
        const qsizetype referring = indexOf.value(unpaddedCatalogName(reference.referring), -1);
        const qsizetype referred = indexOf.value(unpaddedCatalogName(reference.referred), -1);
        if (referring >= 0 && referred >= 0 && referring != referred)
            waitsFor[referring].append(referred);
    }
    // Whether table `from` waits, directly or through others, for table `to`.
    const auto waitsThrough = [&](qsizetype from, qsizetype to) {
        QList<bool> seen(tables.size(), false);
        QList<qsizetype> todo{from};
        while (!todo.isEmpty()) {
            const qsizetype i = todo.takeLast();
            if (i == to)
                return true;
            // Each table is expanded once, so the walk ends even when the edges form a cycle.
            if (!std::exchange(seen[i], true))
                todo += waitsFor[i];
        }
        return false;
    };
    // A key on a cycle orders nothing: the cycle's tables keep their name order.
    QList<QList<qsizetype>> ordering(tables.size());
    // With A and B referring to each other, B leads back to A and A to B, so both edges go; a
    // table C that refers to A keeps its edge, as A does not lead to C.
    for (qsizetype i = 0; i < tables.size(); ++i)
        for (qsizetype j : waitsFor[i])
            if (!waitsThrough(j, i))
                ordering[i].append(j);
    QList<bool> placed(tables.size(), false);
    QList<TableColumn> ordered;
    // Ends only because the remaining edges have no cycle: some unplaced table is then free in
    // each round. With A, B, C and A referring to C, the rounds place B, C, A.
    while (ordered.size() < tables.size())
        // The first table in name order whose referred tables are all placed.
        for (qsizetype i = 0; i < tables.size(); ++i)
            if (!placed[i] &&
                std::all_of(ordering[i].begin(), ordering[i].end(), [&](qsizetype j) { return placed[j]; })) {
                placed[i] = true;
                ordered.append(tables[i]);
                // Start again from the first table, since this placement may have freed an earlier
                // one.
                break;
            }
    return ordered;
}

} // namespace vondal::rename
