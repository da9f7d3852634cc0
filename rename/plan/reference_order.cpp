#include "reference_order.h"

#include "table_discovery.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace vondal::rename {
namespace {

} // namespace

QList<CodeReference> findCodeReferences(db::LookupChannel &lookup)
{
    // A foreign key's segments and its unique key's pair up by position.
    lookup.lookup(QStringLiteral("SELECT DISTINCT FK.RDB$RELATION_NAME, UK.RDB$RELATION_NAME, FS.RDB$FIELD_NAME "
                                 "FROM RDB$RELATION_CONSTRAINTS FK "
                                 "JOIN RDB$REF_CONSTRAINTS REF ON REF.RDB$CONSTRAINT_NAME = FK.RDB$CONSTRAINT_NAME "
                                 "JOIN RDB$RELATION_CONSTRAINTS UK ON UK.RDB$CONSTRAINT_NAME = REF.RDB$CONST_NAME_UQ "
                                 "JOIN RDB$INDEX_SEGMENTS FS ON FS.RDB$INDEX_NAME = FK.RDB$INDEX_NAME "
                                 "JOIN RDB$INDEX_SEGMENTS US ON US.RDB$INDEX_NAME = UK.RDB$INDEX_NAME "
                                 "AND US.RDB$FIELD_POSITION = FS.RDB$FIELD_POSITION "
                                 "WHERE FK.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' "
                                 "AND FS.RDB$FIELD_NAME IN ('EMPLOYEE_ID', 'CHG_USER') "
                                 "AND US.RDB$FIELD_NAME = FS.RDB$FIELD_NAME"));
    QList<CodeReference> references;
    for (; !lookup.eof(); lookup.next())
        references.append({lookup.fieldAsBytes(0), lookup.fieldAsBytes(1),
                           lookup.fieldAsString(2).trimmed() == columnName(CodeColumn::EmployeeId)
                               ? CodeColumn::EmployeeId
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
            if (!std::exchange(seen[i], true))
                todo += waitsFor[i];
        }
        return false;
    };
    // A key on a cycle orders nothing: the cycle's tables keep their name order.
    QList<QList<qsizetype>> ordering(tables.size());
    for (qsizetype i = 0; i < tables.size(); ++i)
        for (qsizetype j : waitsFor[i])
            if (!waitsThrough(j, i))
                ordering[i].append(j);
    QList<bool> placed(tables.size(), false);
    QList<TableColumn> ordered;
    while (ordered.size() < tables.size())
        // The first table in name order whose referred tables are all placed.
        for (qsizetype i = 0; i < tables.size(); ++i)
            if (!placed[i] &&
                std::all_of(ordering[i].begin(), ordering[i].end(), [&](qsizetype j) { return placed[j]; })) {
                placed[i] = true;
                ordered.append(tables[i]);
                break;
            }
    return ordered;
}

} // namespace vondal::rename
