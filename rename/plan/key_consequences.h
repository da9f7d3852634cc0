// Foreign keys that refer to a code column without ON UPDATE CASCADE: renaming the referred code
// empties the referring rows (SET NULL), gives them to another employee (SET DEFAULT), or fails
// (NO ACTION, RESTRICT); with a cascade into a column that cannot hold the new code, it fails too.
// Where rows refer to a code the run renames, the rename must refuse before anything changes.
#pragma once

#include "db/lookup_channel.h"
#include "rename/sql/column_type.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <utility>

namespace vondal::rename {

struct KeyOnCode {
    QByteArray name;      // the constraint's, as the catalog holds it
    QByteArray referring; // table
    QByteArray referringColumn;
    ColumnType referringType;
    QByteArray referred; // table
    QString referredColumn;
    QString updateRule; // "SET NULL", "SET DEFAULT", "RESTRICT", "NO ACTION", "CASCADE"
};

// The keys are read with the rest of the catalog (catalog_facts.h).
// Whether a column is one the passes rename: EMPLOYEE_ID or CHG_USER.
bool isCodeColumn(const QByteArray &column);

// A column of a table, the table's name without the catalog's padding.
using ColumnOfTable = std::pair<QByteArray, QString>;
// Among the keys, the EMPLOYEE_ID and CHG_USER columns whose foreign key refers to another code
// column with ON UPDATE CASCADE: their rows change with the row they refer to.
QSet<ColumnOfTable> columnsFollowingKeys(const QList<KeyOnCode> &keys);

// The refusal's line for a key, its rows referring to the codes being renamed; for a cascade, the
// new code its column cannot hold.
QString keyConsequenceText(const KeyOnCode &key, quint64 rows, const QString &misfitCode = {});

} // namespace vondal::rename
