#include "code_fit.h"

#include "rename/sql/rename_statement.h"

namespace vondal::rename {
namespace {

// Assignments per request: each costs about 70 bytes of the block's text, well within the
// server's 64 KB with room for long names in the declarations.
constexpr qsizetype kTestsPerBlock = 300;
// The parameters' bytes per request, at four bytes a character: far below what a message holds.
constexpr qsizetype kParameterBytes = 48 * 1024;

struct Test {
    qsizetype column; // among the distinct types' columns
    qsizetype code;
};

// The longest code a parameter can carry, in UTF-16 units: a VARCHAR holds 32,765 bytes, 8,191
// characters of up to four bytes in any character set. No code column of a shop comes near it.
constexpr qsizetype kLongestCode = 8191;

// "EXECUTE BLOCK (C0 ... = ?, ...) RETURNS (FITS ...) AS DECLARE V0 TYPE OF COLUMN t.c; ...
// BEGIN ... F = '1'; BEGIN V0 = :C0; WHEN ANY DO F = '0'; END FITS = FITS || F; ... END": one
// '1' or '0' per test, in the tests' order, in one row.
db::EncodedSql fitBlock(const QList<TypedColumn> &columns, const QList<qsizetype> &usedColumns,
                        const QList<qsizetype> &usedCodes, const QList<Test> &tests, const QByteArray &codeType)
{
    QByteArray sql = "EXECUTE BLOCK (";
    for (qsizetype i = 0; i < usedCodes.size(); ++i)
        sql += (i ? ", C" : "C") + QByteArray::number(i) + ' ' + codeType + " = ?";
    sql +=
        ") RETURNS (FITS VARCHAR(" + QByteArray::number(tests.size()) + ") CHARACTER SET ASCII) AS DECLARE F CHAR(1); ";
    for (qsizetype i = 0; i < usedColumns.size(); ++i) {
        const TypedColumn &column = columns[usedColumns[i]];
        // A variable of the domain itself checks the domain's CHECK on assignment; TYPE OF COLUMN
        // takes the type alone.
        const QByteArray type =
            column.type.checkedDomain.isEmpty()
                ? "TYPE OF COLUMN " + quotedIdentifier(column.table) + '.' + quotedIdentifier(column.column)
                : quotedIdentifier(column.type.checkedDomain);
        sql += "DECLARE V" + QByteArray::number(i) + ' ' + type + "; ";
    }
    sql += "BEGIN FITS = ''; ";
    for (const Test &test : tests)
        sql += "F = '1'; BEGIN V" + QByteArray::number(usedColumns.indexOf(test.column)) + " = :C" +
               QByteArray::number(usedCodes.indexOf(test.code)) + "; WHEN ANY DO F = '0'; END FITS = FITS || F; ";
    return {sql + "SUSPEND; END"};
}

void askBlock(db::Channels &channels, const QList<TypedColumn> &columns, const QStringList &codes,
              const QList<Test> &tests, CodeFit &fit)
{
    QList<qsizetype> usedColumns, usedCodes;
    qsizetype longest = 0;
    for (const Test &test : tests) {
        if (!usedColumns.contains(test.column))
            usedColumns << test.column;
        if (!usedCodes.contains(test.code)) {
            usedCodes << test.code;
            longest = std::max(longest, codes[test.code].size());
        }
    }
    QStringList params;
    for (qsizetype code : usedCodes)
        params << codes[code];
    channels.lookup.lookupOneRow(
        fitBlock(columns, usedColumns, usedCodes, tests, codeParameterType(channels.connection, longest)), params);
    const QString answers = channels.lookup.fieldAsString(0);
    for (qsizetype i = 0; i < tests.size(); ++i)
        if (i >= answers.size() || answers[i] != u'1')
            fit.addMisfit(columns[tests[i].column].type, codes[tests[i].code]);
}

} // namespace

CodeFit askWhichCodesFit(db::Channels &channels, const QList<TypedColumn> &columns, const QStringList &codes)
{
    // One column of each distinct type answers for all of that type.
    QList<TypedColumn> distinct;
    QSet<ColumnType> seen;
    for (const TypedColumn &column : columns)
        if (!seen.contains(column.type)) {
            seen.insert(column.type);
            distinct << column;
        }
    QStringList uniqueCodes = codes;
    uniqueCodes.removeDuplicates();
    CodeFit fit;
    // A code longer than any parameter is longer than any code column.
    for (qsizetype code = uniqueCodes.size() - 1; code >= 0; --code)
        if (uniqueCodes[code].size() > kLongestCode) {
            for (const TypedColumn &column : distinct)
                fit.addMisfit(column.type, uniqueCodes[code]);
            uniqueCodes.removeAt(code);
        }
    // Blocks of whole codes where they can be, each within the text's and the parameters' limits.
    QList<Test> block;
    QSet<qsizetype> blockCodes;
    qsizetype longest = 0;
    for (qsizetype code = 0; code < uniqueCodes.size(); ++code)
        for (qsizetype column = 0; column < distinct.size(); ++column) {
            const qsizetype longer = std::max(longest, uniqueCodes[code].size());
            const qsizetype codeCount = blockCodes.size() + (blockCodes.contains(code) ? 0 : 1);
            if (!block.isEmpty() &&
                (block.size() == kTestsPerBlock || codeCount * (longer * 4 + 2) > kParameterBytes)) {
                askBlock(channels, distinct, uniqueCodes, block, fit);
                block.clear();
                blockCodes.clear();
                longest = 0;
            }
            block.append({column, code});
            blockCodes.insert(code);
            longest = std::max(longest, uniqueCodes[code].size());
        }
    if (!block.isEmpty())
        askBlock(channels, distinct, uniqueCodes, block, fit);
    return fit;
}

} // namespace vondal::rename
