#include "code_list.h"

#include <algorithm>
#include <optional>

namespace vondal::rename {
namespace {

// A slot leads with its code's length in this many digits.
constexpr qsizetype kLengthDigits = 4;
// A VARCHAR parameter's most bytes.
constexpr qsizetype kMostBytes = 32765;
// The server follows a recursive query at most 1,024 levels deep; the list is read one row a level.
constexpr qsizetype kMostRows = 1000;

QByteArray charSetOf(const db::SqlConnection &connection)
{
    const QByteArray charSet = connection.charSet();
    return charSet.isEmpty() ? QByteArray("NONE") : charSet;
}

// The most bytes a unit takes in a message.
qsizetype bytesPerUnit(const QByteArray &charSet)
{
    if (charSet == "NONE" || charSet == "ASCII" || charSet.startsWith("WIN125") || charSet.startsWith("ISO8859_") ||
        charSet.startsWith("DOS"))
        return 1;
    if (charSet == "BIG_5" || charSet == "GBK" || charSet == "GB_2312" || charSet == "SJIS_0208" ||
        charSet == "KSC_5601" || charSet == "EUCJ_0208" || charSet == "CP943C")
        return 2;
    return 4;
}

} // namespace

ServerUnits::ServerUnits(const db::SqlConnection &connection)
    : charSet_(charSetOf(connection)), unitBytes_(bytesPerUnit(charSet_))
{
    if (charSet_ == "NONE")
        codec_ = db::TextCodec::forServerCharSet(connection.charSet());
}

qsizetype ServerUnits::of(const QString &text) const
{
    return codec_ ? codec_->encode(text).size() : text.toUcs4().size();
}

qsizetype ServerUnits::capacity() const
{
    return kMostBytes / unitBytes_;
}

QByteArray ServerUnits::parameterType(qsizetype units) const
{
    return "VARCHAR(" + QByteArray::number(std::max<qsizetype>(units, 1)) + ") CHARACTER SET " + charSet_;
}

namespace {

qsizetype slotWidth(const ServerUnits &units, const QStringList &codes)
{
    qsizetype longest = 0;
    for (const QString &code : codes)
        longest = std::max(longest, units.of(code));
    return kLengthDigits + longest;
}

QByteArray number(qsizetype n)
{
    return QByteArray::number(n);
}

// The code in the slot that starts at `start`, an expression.
QByteArray slotText(const QByteArray &variable, const QByteArray &start)
{
    return "SUBSTRING(" + variable + " FROM " + start + " + " + number(kLengthDigits) + " FOR CAST(SUBSTRING(" +
           variable + " FROM " + start + " FOR " + number(kLengthDigits) + ") AS INTEGER))";
}

// The code in the slot `offset` units after the row's start B, cast to the column's type.
QByteArray slotCode(const QByteArray &variable, qsizetype offset, const QByteArray &columnType)
{
    return "CAST(" + slotText(variable, "B + " + number(offset)) + " AS " + columnType + ")";
}

} // namespace

CodeListLimits codeListLimits(const db::SqlConnection &connection, const QStringList &codes, qsizetype codesPerRow)
{
    const ServerUnits units(connection);
    const qsizetype rowUnits = slotWidth(units, codes) * codesPerRow;
    return {std::clamp<qsizetype>(units.capacity() / rowUnits, 1, kMostRows), rowUnits * units.unitBytes()};
}

CodeList encodedCodeList(const db::SqlConnection &connection, const QStringList &codes)
{
    const ServerUnits serverUnits(connection);
    CodeList list;
    list.width = slotWidth(serverUnits, codes);
    for (const QString &code : codes) {
        const qsizetype units = serverUnits.of(code);
        list.text += QString::number(units).rightJustified(kLengthDigits, u'0') + code +
                     QString(list.width - kLengthDigits - units, u' ');
    }
    list.units = list.width * codes.size();
    return list;
}

QByteArray codeListType(const db::SqlConnection &connection, const CodeList &list)
{
    return ServerUnits(connection).parameterType(list.units);
}

QByteArray listedCode(const QByteArray &variable, const CodeList &list, qsizetype index)
{
    return slotText(variable, number(1 + index * list.width));
}

QByteArray codeListSource(const QByteArray &variable, const CodeList &list, const QByteArray &columnType, bool asPairs)
{
    const qsizetype step = list.width * (asPairs ? 2 : 1);
    const QByteArray rows = "WITH RECURSIVE S (B) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT B + " + number(step) +
                            " FROM S WHERE B + " + number(step) + " <= " + number(list.units) + ") ";
    if (asPairs)
        return "(" + rows + "SELECT " + slotCode(variable, 0, columnType) + " O, " +
               slotCode(variable, list.width, columnType) + " N FROM S)";
    return "(" + rows + "SELECT DISTINCT " + slotCode(variable, 0, columnType) + " C FROM S)";
}

qsizetype chainsByCode(qsizetype pairs)
{
    return 2 * pairs <= kMostRows ? 1 : 2;
}

QByteArray codeListByCode(const QByteArray &variable, const CodeList &list, const QByteArray &columnType)
{
    // The server follows a recursive query at most 1024 deep. A list of few pairs is one chain, a
    // code a level; a longer one two, the old codes' slots and the new codes', each a pair's step
    // deep. One chain takes the request two contexts fewer (a start and a union).
    const qsizetype pairs = list.units / (2 * list.width);
    const QByteArray width = number(list.width), step = number(2 * list.width);
    const QByteArray next = chainsByCode(pairs) == 1 ? width : step;
    const QByteArray starts = chainsByCode(pairs) == 1 ? QByteArray("SELECT 1 FROM RDB$DATABASE")
                                                       : "SELECT 1 FROM RDB$DATABASE UNION ALL SELECT " +
                                                             number(1 + list.width) + " FROM RDB$DATABASE";
    const QByteArray rows = "WITH RECURSIVE S (B) AS (" + starts + " UNION ALL SELECT B + " + next +
                            " FROM S WHERE B + " + next + " <= " + number(list.units) + ") ";
    const QByteArray oldSlot = "MOD(B - 1, " + step + ") = 0";
    // Read left to right: a new code's slot is never the first, so its pair's old code is there.
    return "(" + rows + "SELECT " + slotCode(variable, 0, columnType) + " X, IIF(" + oldSlot + ", " +
           slotCode(variable, list.width, columnType) + ", NULL) N, (B - 1) / " + step + " I FROM S WHERE " + oldSlot +
           " OR " + slotCode(variable, 0, columnType) + " <> " + slotCode(variable, -list.width, columnType) + ")";
}

} // namespace vondal::rename
