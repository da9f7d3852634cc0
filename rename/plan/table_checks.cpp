/*
 * Finds the rows that would break a CHECK constraint once their code is renamed, by asking the
 * database before the update runs. Constraint texts are read from the system tables, the renamed
 * column is replaced in them by a variable holding the new code, and a block counts the rows of
 * the old code for which the result is false. The plan must already say which pairs each table
 * renames, since only those are tested. Each pair with broken rows adds one refusal.
 */
#include "table_checks.h"

#include "rename/sql/rename_statement.h"
#include "table_discovery.h"

#include <QCoreApplication>

namespace vondal::rename {
namespace {

struct TableCheck {
    QByteArray table; // without the catalog's padding
    QString name;
    QString condition; // the text inside CHECK ( ... )
};

// '$' counts as a letter here, so that a name containing it is read as one word and not cut in
// two.
bool startsName(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}

bool continuesName(QChar c)
{
    return startsName(c) || c.isDigit();
}

// The check constraints of every table, as their update triggers hold their text.
QList<TableCheck> findTableChecks(db::LookupChannel &lookup)
{
    // Trigger type 3 is BEFORE UPDATE. A constraint also has a trigger for inserts with the same
    // text, so without this filter it would be listed twice.
    lookup.lookup(QStringLiteral(
        "SELECT RC.RDB$RELATION_NAME, RC.RDB$CONSTRAINT_NAME, CAST(T.RDB$TRIGGER_SOURCE AS VARCHAR(8000)) "
        "FROM RDB$RELATION_CONSTRAINTS RC "
        "JOIN RDB$CHECK_CONSTRAINTS CC ON CC.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
        "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME "
        "WHERE RC.RDB$CONSTRAINT_TYPE = 'CHECK' AND T.RDB$TRIGGER_TYPE = 3 "
        "ORDER BY RC.RDB$RELATION_NAME, RC.RDB$CONSTRAINT_NAME"));
    QList<TableCheck> checks;
    for (; !lookup.eof(); lookup.next()) {
        QString source = lookup.fieldAsString(2).trimmed();
        if (!source.startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive))
            continue;
        // Only the five letters of CHECK are cut off, so the condition keeps its parentheses:
        // "CHECK (A > 0)" becomes "(A > 0)".
        checks.append({unpaddedCatalogName(lookup.fieldAsBytes(0)), readableCatalogName(lookup.fieldAsBytes(1)),
                       source.mid(5).trimmed()});
    }
    return checks;
}

// The table's column of the pass, when the plan renames pairs in it.
const PlannedTable *renamedTable(const PlannedPass &pass, const QByteArray &table)
{
    // `table` must come without padding; a table whose pairs are all left out counts as not
    // renamed.
    for (const PlannedTable &planned : pass.tables)
        if (!planned.pairs.isEmpty() && unpaddedCatalogName(planned.table) == table)
            return &planned;
    return nullptr;
}

} // namespace

// Copies the condition piece by piece and swaps the column's name for the replacement. For column
// EMPLOYEE_ID and ":N", "NEW.EMPLOYEE_ID <> 'X'" becomes ":N <> 'X'", while OLD.EMPLOYEE_ID and
// EMPLOYEE_ID_2 stay. A condition that does not name the column comes back unchanged, which the
// caller relies on to skip it.
QString withColumnReplaced(const QString &condition, const QString &table, const QString &column,
                           const QString &replacement)
{
    QString out;
    // The last name copied, and where it began in `out`: a qualifier when a '.' follows.
    QString lastName;
    // Read only after a dot that followed a name, so it has been set by then.
    qsizetype lastNameAt = -1;
    bool afterDot = false;
    for (qsizetype i = 0; i < condition.size();) {
        const QChar c = condition[i];
        if (c == u'\'' || (c == u'-' && condition.mid(i, 2) == QLatin1String("--")) ||
            (c == u'/' && condition.mid(i, 2) == QLatin1String("/*"))) {
            // A literal or a comment, copied whole.
            qsizetype end;
            if (c == u'\'') {
                end = i + 1;
                // A doubled quote is part of the literal: in 'O''K' the scan steps over both
                // middle quotes and stops at the last one.
                while (end < condition.size() &&
                       (condition[end] != u'\'' || (end + 1 < condition.size() && condition[end + 1] == u'\'')))
                    end += condition[end] == u'\'' ? 2 : 1;
                ++end;
            } else if (c == u'-') {
                end = condition.indexOf(u'\n', i);
            } else {
                end = condition.indexOf(QLatin1String("*/"), i);
                end = end < 0 ? -1 : end + 2;
            }
            // A comment without an end gives -1 and an unclosed literal runs one past the text;
            // both are cut to the end of the condition.
            end = end < 0 ? condition.size() : std::min(end, condition.size());
            out += condition.mid(i, end - i);
            i = end;
            lastName.clear();
            afterDot = false;
            continue;
        }
        if (c == u'"' || startsName(c)) {
            qsizetype end = i + 1;
            QString name;
            if (c == u'"') {
                while (end < condition.size() && condition[end] != u'"')
                    ++end;
                // A quoted name keeps its case, while an unquoted one is upper-cased as the server
                // does, so employee_id matches EMPLOYEE_ID.
                name = condition.mid(i + 1, end - i - 1);
                end = std::min(end + 1, condition.size());
            } else {
                while (end < condition.size() && continuesName(condition[end]))
                    ++end;
                name = condition.mid(i, end - i).toUpper();
            }
            // Behind another qualifier, such as an alias in a subquery, the same name may mean
            // another table's column and is left alone.
            const bool qualifiedByRow =
                afterDot && (lastName == QLatin1String("NEW") || lastName == table.toUpper() || lastName == table);
            if (name == column && (!afterDot || qualifiedByRow)) {
                // The qualifier and its dot are already in `out`; they are taken back, or "NEW.:N"
                // would result.
                if (afterDot)
                    out.truncate(lastNameAt);
                out += replacement;
                lastName.clear();
            } else {
                lastNameAt = out.size();
                out += condition.mid(i, end - i);
                lastName = name;
            }
            afterDot = false;
            i = end;
            continue;
        }
        // A dot without a name before it, as in 0.5, is copied as an ordinary character below.
        if (c == u'.' && !lastName.isEmpty()) {
            afterDot = true;
            out += c;
            ++i;
            continue;
        }
        // Spaces keep the state, so "NEW . EMPLOYEE_ID" is still read as qualified; an operator or
        // parenthesis ends the name.
        if (!c.isSpace()) {
            lastName.clear();
            afterDot = false;
        }
        out += c;
        ++i;
    }
    return out;
}

QStringList tableCheckRefusals(db::Channels &channels, const QList<PlannedPass> &passes, const QList<CodePair> &pairs,
                               const QSet<QByteArray> &checkedTables)
{
    // The constraint texts are read only if a renamed table is known to have a check, which spares
    // the query otherwise.
    bool renamesChecked = false;
    for (const PlannedPass &pass : passes)
        for (const PlannedTable &table : pass.tables)
            renamesChecked |= !table.pairs.isEmpty() && checkedTables.contains(unpaddedCatalogName(table.table));
    if (!renamesChecked)
        return {};
    const QList<TableCheck> checks = findTableChecks(channels.lookup);
    QStringList refusals;
    for (const PlannedPass &pass : passes) {
        const QString column = columnName(pass.column);
        for (const TableCheck &check : std::as_const(checks)) {
            const PlannedTable *table = renamedTable(pass, check.table);
            if (!table)
                continue;
            // ":N" is the variable declared in the block below. Unqualified names of other columns
            // stay as they are and take their values from the row being counted.
            const QString condition =
                withColumnReplaced(check.condition, QString::fromUtf8(check.table), column, QStringLiteral(":N"));
            if (condition == check.condition)
                continue; // the constraint does not look at this column
            // N gets the column's own type, so the condition sees the new code as that column
            // would hold it.
            const QByteArray type =
                "TYPE OF COLUMN " + quotedIdentifier(table->table) + '.' + quotedIdentifier(column.toLatin1());
            for (qsizetype pair : table->pairs) {
                const CodePair &codes = pairs[pair];
                // Both parameters share one type, so it is sized for the longer code: 4 and 6
                // characters give 6.
                const QByteArray parameter =
                    codeParameterType(channels.connection, std::max(codes.oldCode.size(), codes.newCode.size()));
                // A row breaks the constraint when its condition is false: unknown passes.
                const QString sql = QStringLiteral("EXECUTE BLOCK (O %1 = ?, P %1 = ?) RETURNS (BROKEN BIGINT) AS "
                                                   "DECLARE N %2; BEGIN N = :P; "
                                                   "SELECT COUNT(*) FROM %3 WHERE %4 = :O AND NOT (%5) INTO :BROKEN; "
                                                   "SUSPEND; END")
                                        .arg(QString::fromLatin1(parameter), QString::fromLatin1(type),
                                             QString::fromLatin1(quotedIdentifier(table->table)),
                                             QString::fromLatin1(quotedIdentifier(column.toLatin1())), condition);
                quint64 broken = 0;
                try {
                    // Bound by position: the old code to O, which selects the rows, and the new
                    // code to P, which is copied into N.
                    channels.lookup.lookup(sql, {codes.oldCode, codes.newCode});
                    broken = channels.lookup.eof() ? 0 : channels.lookup.fieldAsString(0).trimmed().toULongLong();
                } catch (const db::DbError &) {
                    // Text the server cannot take this way (another column's type, a quirk of
                    // the source): the run's own statement will find out.
                    continue;
                }
                // Zero also covers rows whose condition is unknown, and a pair whose old code has
                // no rows.
                if (broken > 0)
                    refusals << QCoreApplication::translate(
                                    "rename",
                                    "%1 的檢查條件 %2 不允許新員工代號 %3：%4 筆使用原員工代號 %5 的資料會違反它..!")
                                    .arg(QStringLiteral("%1.%2").arg(readableCatalogName(table->table), column),
                                         check.name, codes.newCode)
                                    .arg(broken)
                                    .arg(codes.oldCode);
            }
        }
    }
    return refusals;
}

} // namespace vondal::rename
