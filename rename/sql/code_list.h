// Many codes sent to the server as one parameter, and read back there as rows: a statement's
// text and its contexts stay the same whatever the number of codes, and the server joins a
// table's rows to the codes through a hash table instead of comparing each row with each code.
#pragma once

#include "db/sql_connection.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace vondal::rename {

// Text's length as the server counts it for a connection: without a character set bytes, as the
// driver sends them; otherwise characters, which are code points in every character set it has.
class ServerUnits {
  public:
    // The connection must be open: its character set is settled then.
    explicit ServerUnits(const db::SqlConnection &connection);
    // Raises DbError for text the connection's code page cannot represent.
    qsizetype of(const QString &text) const;
    // The most units a VARCHAR parameter holds, 32,765 bytes, whatever its characters.
    qsizetype capacity() const;
    // The most bytes a unit takes in a request's message.
    qsizetype unitBytes() const { return unitBytes_; }
    // "VARCHAR(units) CHARACTER SET ..." in the connection's character set.
    QByteArray parameterType(qsizetype units) const;

  private:
    QByteArray charSet_;
    qsizetype unitBytes_;
    std::optional<db::TextCodec> codec_;
};

// How many rows of `codesPerRow` codes (1, or 2 for pairs) a list of some codes holds, and what a
// row costs a request's message: lists are cut so that each stays within a parameter's size and
// the server's depth of recursion.
struct CodeListLimits {
    qsizetype rowsPerList = 1;
    qsizetype messageBytesPerRow = 0;
};
CodeListLimits codeListLimits(const db::SqlConnection &connection, const QStringList &codes, qsizetype codesPerRow);

// A list as sent: each code in a slot of the same width, led by its length, both counted in the
// units the server's SUBSTRING counts for the connection (bytes without a character set,
// characters otherwise).
struct CodeList {
    QString text;
    qsizetype units = 0; // the text's length in those units
    qsizetype width = 0; // of a code's slot
};
// Raises DbError for a code the connection's code page cannot represent.
CodeList encodedCodeList(const db::SqlConnection &connection, const QStringList &codes);

// The parameter's type for a list, in the connection's character set.
QByteArray codeListType(const db::SqlConnection &connection, const CodeList &list);

// The list's `index`-th code, as text in the connection's character set: for a block to assign
// once to a variable of the column's type.
QByteArray listedCode(const QByteArray &variable, const CodeList &list, qsizetype index);

// A derived table over the list held by `variable` (":L0" inside a block): one row per code as
// column C, or with `asPairs`, one row per two codes as O and N; each cast to the column's type
// (`columnType`, such as "TYPE OF COLUMN T.C"), so that the comparison keeps the column's length
// and collation as "c = ?" does.
QByteArray codeListSource(const QByteArray &variable, const CodeList &list, const QByteArray &columnType, bool asPairs);

// A derived table over a list of pairs (old and new code in turn), one row per code: X the code,
// N the new code when X is an old one (none when X is a new code), and I the pair's index in the
// list. A new code that the column
// compares as one with its pair's old code is not a row of its own: its rows are the old code's.
QByteArray codeListByCode(const QByteArray &variable, const CodeList &list, const QByteArray &columnType);
// How many recursions codeListByCode starts for a list of that many pairs: one while its codes
// are few enough to be read one a level, two otherwise.
qsizetype chainsByCode(qsizetype pairs);

} // namespace vondal::rename
