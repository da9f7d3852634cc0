// A code column's declared type as the catalog gives it (RDB$FIELDS): what decides which codes
// the column can hold, and how a message names its size.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace vondal::rename {

struct ColumnType {
    int fieldType = 0; // RDB$FIELD_TYPE: 14 CHAR, 37 VARCHAR, 8 INTEGER, ...
    int subType = 0;
    int scale = 0;
    int precision = 0;
    int characterLength = 0; // in characters, for text
    int characterSetId = 0;
    int fieldLength = 0; // in bytes
    int collationId = 0; // the column's own, else its domain's
    // The column's domain when it has a CHECK of its own: a code must pass it as well as fit the
    // type. Empty for a type declared in the column, or a domain without a CHECK.
    QByteArray checkedDomain;

    bool operator==(const ColumnType &) const = default;
    // As a column definition spells it: "VARCHAR(4)", "INTEGER", "NUMERIC(9,2)".
    QString declared() const;
    // As the operator should read it: the declared type, and the domain whose CHECK applies.
    QString described() const;
    // Whether the column compares text as its bytes are (its character set's own collation, blanks
    // at the end ignored): equality then needs no server to tell.
    bool comparesBytes() const;
};

size_t qHash(const ColumnType &type, size_t seed = 0);

} // namespace vondal::rename
