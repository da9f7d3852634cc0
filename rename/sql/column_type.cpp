/*
 * Turns a column's catalog numbers into SQL type text, and tells how its text compares and hashes.
 * declared() chooses by field type and passes the four integer storage types to exactNumeric(),
 * since those may hold a NUMERIC or DECIMAL; described() builds on its result. Everything is
 * computed from the object's own fields, so no call order matters.
 */
#include "column_type.h"

#include <QHashFunctions>

namespace vondal::rename {
namespace {

// RDB$FIELD_TYPE's values.
enum : int {
    kSmallint = 7,
    kInteger = 8,
    kFloat = 10,
    kDate = 12,
    kTime = 13,
    kChar = 14,
    kBigint = 16,
    kBoolean = 23,
    kDecfloat16 = 24, // Firebird 4's new types from here
    kDecfloat34 = 25,
    kInt128 = 26,
    kDouble = 27,
    kTimeWithZone = 28,
    kTimestampWithZone = 29,
    kTimestamp = 35,
    kVarchar = 37,
    kCstring = 40,
    kBlob = 261,
};

QString exactNumeric(const ColumnType &type, const char *integer)
{
    // Both must be zero: a NUMERIC(9,0) also has scale 0, and only its sub-type tells it from a
    // plain INTEGER.
    if (type.scale == 0 && type.subType == 0)
        return QString::fromLatin1(integer);
    // The scale is held negated: sub-type 2, precision 9 and scale -2 give "DECIMAL(9,2)".
    return QStringLiteral("%1(%2,%3)")
        .arg(type.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
        .arg(type.precision)
        .arg(-type.scale);
}

} // namespace

QString ColumnType::declared() const
{
    switch (fieldType) {
    case kChar:
        return QStringLiteral("CHAR(%1)").arg(characterLength);
    case kVarchar:
    case kCstring:
        return QStringLiteral("VARCHAR(%1)").arg(characterLength);
    case kSmallint:
        return exactNumeric(*this, "SMALLINT");
    case kInteger:
        return exactNumeric(*this, "INTEGER");
    case kBigint:
        return exactNumeric(*this, "BIGINT");
    case kInt128:
        return exactNumeric(*this, "INT128");
    case kDecfloat16:
        return QStringLiteral("DECFLOAT(16)");
    case kDecfloat34:
        return QStringLiteral("DECFLOAT(34)");
    case kFloat:
        return QStringLiteral("FLOAT");
    case kDouble:
        return QStringLiteral("DOUBLE PRECISION");
    case kDate:
        return QStringLiteral("DATE");
    case kTime:
        return QStringLiteral("TIME");
    case kTimestamp:
        return QStringLiteral("TIMESTAMP");
    case kTimeWithZone:
        return QStringLiteral("TIME WITH TIME ZONE");
    case kTimestampWithZone:
        return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case kBoolean:
        return QStringLiteral("BOOLEAN");
    case kBlob:
        return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    default:
        // A type not listed still gets a readable text, such as "type 99", instead of failing.
        return QStringLiteral("type %1").arg(fieldType);
    }
}

QString ColumnType::described() const
{
    if (checkedDomain.isEmpty())
        return declared();
    // Both texts go in with one arg() call, so a "%1" within a domain's name stays as it is.
    return QStringLiteral("%1 (DOMAIN %2)").arg(declared(), QString::fromUtf8(checkedDomain));
}

bool ColumnType::comparesBytes() const
{
    // Collation 0 is each character set's binary one.
    return (fieldType == kChar || fieldType == kVarchar || fieldType == kCstring) && collationId == 0;
}

// Must agree with operator==, which compares every field: equal types have to hash alike to be
// found as keys in a QHash or QSet.
size_t qHash(const ColumnType &type, size_t seed)
{
    return qHashMulti(seed, type.fieldType, type.subType, type.scale, type.precision, type.characterLength,
                      type.characterSetId, type.fieldLength, type.collationId, type.checkedDomain);
}

} // namespace vondal::rename
