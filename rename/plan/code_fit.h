// Which codes a code column can hold, decided by the server's own rules for storing text in the
// column's declared type (its length, trailing blanks, character set; numbers and dates), before
// anything changes: a rename must not fail, nor stop renaming elsewhere, on a column that no row
// of the old code can be in.
#pragma once

#include "db/channels.h"
#include "rename/sql/column_type.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace vondal::rename {

// A column of the declared type, to name it by: "TYPE OF COLUMN table.column".
struct TypedColumn {
    QByteArray table; // as the catalog holds it
    QByteArray column;
    ColumnType type;
};

class CodeFit {
  public:
    bool holds(const ColumnType &type, const QString &code) const { return !misfits_.contains({type, code}); }
    void addMisfit(const ColumnType &type, const QString &code) { misfits_.insert({type, code}); }

  private:
    QSet<std::pair<ColumnType, QString>> misfits_;
};

// Assigns every code to a variable of each distinct type among the columns, on the server, in
// as few requests as the statement's size allows; an assignment that fails means the type
// cannot hold the code.
CodeFit askWhichCodesFit(db::Channels &channels, const QList<TypedColumn> &columns, const QStringList &codes);

} // namespace vondal::rename
