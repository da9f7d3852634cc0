#include "employee_lookup.h"

#include "db/db_error.h"
#include "rename/sql/code_list.h"
#include "rename/sql/rename_statement.h"

namespace vondal::rename {
namespace {

// Ends each code in the list sent to the database; a code that holds it, or that is too long for
// the list, is asked on its own.
constexpr QChar kCodeEnd = QChar(1);
// Splits the list at kCodeEnd and asks for each code as `EMPLOYEE_ID = ?` would: the variable has
// the column's type and collation, and a code too long for it (the assignment's string truncation)
// matches nothing. Answers each matching row's position in the list and stored code, then the
// list's length with no code: a list that did not reach the block whole would otherwise read as
// codes that no one holds. The list is in the connection's character set, so that each code
// reaches the column as a parameter of its own would.
QString storedCodesBlock(const QByteArray &listType)
{
    return QStringLiteral(
               "EXECUTE BLOCK (CODES %1 = ?)\n"
               "RETURNS (POS INTEGER, HELD TYPE OF COLUMN EMPLOYEE.EMPLOYEE_ID)\n"
               "AS\n"
               "DECLARE REST %1;\n"
               "DECLARE CODE_END INTEGER;\n"
               "DECLARE CODE TYPE OF COLUMN EMPLOYEE.EMPLOYEE_ID;\n"
               "DECLARE FITS SMALLINT;\n"
               "BEGIN\n"
               "  POS = 0;\n"
               "  REST = CODES;\n"
               "  WHILE (CHAR_LENGTH(REST) > 0) DO\n"
               "  BEGIN\n"
               "    CODE_END = POSITION(ASCII_CHAR(1) IN REST);\n"
               "    FITS = 1;\n"
               "    BEGIN\n"
               "      CODE = SUBSTRING(REST FROM 1 FOR CODE_END - 1);\n"
               "      WHEN SQLCODE -802 DO FITS = 0;\n"
               "    END\n"
               "    IF (FITS = 1) THEN\n"
               "      FOR SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE EMPLOYEE_ID = :CODE INTO :HELD DO SUSPEND;\n"
               "    REST = SUBSTRING(REST FROM CODE_END + 1);\n"
               "    POS = POS + 1;\n"
               "  END\n"
               "  HELD = NULL;\n"
               "  SUSPEND;\n"
               "END")
        .arg(QString::fromLatin1(listType));
}

// Asks for codes[first, first + count), a list of `units` in all, in one request.
void askTogether(db::LookupChannel &lookup, const ServerUnits &serverUnits, const QStringList &codes, qsizetype first,
                 qsizetype count, qsizetype units, QList<std::optional<QString>> &stored)
{
    QString list;
    for (qsizetype i = first; i < first + count; ++i)
        list += codes[i] + kCodeEnd;
    lookup.lookup(storedCodesBlock(serverUnits.parameterType(units)), {list});
    bool whole = false;
    for (; !lookup.eof(); lookup.next()) {
        const qsizetype position = lookup.fieldAsString(0).toLongLong();
        if (position == count) {
            whole = true;
            continue;
        }
        if (position >= 0 && position < count && !stored[first + position]) // the first row, as lookupEmployee's
            stored[first + position] = lookup.fieldAsString(1);
    }
    if (!whole)
        throw db::DbError(QStringLiteral("EMPLOYEE was not asked for all %1 codes").arg(count));
}

} // namespace

std::optional<QString> lookupEmployee(db::LookupChannel &lookup, const QString &code)
{
    lookup.lookup(QStringLiteral("SELECT EMPLOYEE_ID, EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = ?"), {code});
    if (lookup.recordCount() == 0)
        return std::nullopt;
    return lookup.fieldAsString(1);
}

QList<std::optional<QString>> storedCodes(db::LookupChannel &lookup, const QStringList &codes)
{
    QList<std::optional<QString>> stored(codes.size());
    // Each code and its end, in the units the list's parameter is declared in: the connection's
    // character set is known once it is open.
    lookup.connection().open();
    const ServerUnits serverUnits(lookup.connection());
    const qsizetype capacity = serverUnits.capacity();
    qsizetype first = 0, units = 0;
    for (qsizetype i = 0; i <= codes.size(); ++i) {
        const qsizetype size = i < codes.size() ? serverUnits.of(codes[i]) + 1 : 0;
        const bool alone = i < codes.size() && (codes[i].contains(kCodeEnd) || size > capacity);
        const bool full = i < codes.size() && units + size > capacity && i > first;
        if (i == codes.size() || alone || full) {
            if (i > first)
                askTogether(lookup, serverUnits, codes, first, i - first, units, stored);
            first = i;
            units = 0;
        }
        if (alone) {
            lookup.lookup(QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE EMPLOYEE_ID = ?"), {codes[i]});
            if (lookup.recordCount() > 0)
                stored[i] = lookup.fieldAsString(0);
            first = i + 1;
            continue;
        }
        units += size;
    }
    return stored;
}

} // namespace vondal::rename
