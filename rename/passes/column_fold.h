// Where a table holds both code columns, the EMPLOYEE_ID pass's read of it serves the CHG_USER
// pass too, so that each table is read once, as a by-hand script over both columns would be: the
// read renames CHG_USER in the rows it renames anyway, counts that column's rows of the new code,
// and answers the keys of the rows where only CHG_USER holds the old code. The CHG_USER pass then
// renames those rows by their keys at the table's own turn: a row that another program holds is
// still waited for, and named, in the CHG_USER pass.
#pragma once

#include "rename/plan/history_merge.h"
#include "rename/plan/rename_plan.h"
#include "rename/sql/answers_aside.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <optional>

namespace vondal::rename {

struct ColumnFold {
    // Per table of the EMPLOYEE_ID pass: the same table's position in the CHG_USER pass when its
    // read serves both, else -1.
    QList<qsizetype> along;
    QByteArray alongColumn = "CHG_USER";
};

// Only where nothing the run does can write either column between the read and the CHG_USER
// pass's turn: both columns counted by the passes (no trigger fired by then, no key's action
// writes them, no pair left out), the same single pair in both, the same type (so that one
// pair's codes compare alike in both), and no key on CHG_USER there (its action would fire at
// another time).
ColumnFold foldColumns(const QList<PlannedPass> &passes, const MergeGrounds &grounds);

// Per table of the CHG_USER pass: what the EMPLOYEE_ID pass's reads found there; absent for a
// table it did not read along.
using CarriedRows = QList<std::optional<AlongRows>>;

// Keeps what the read along of the EMPLOYEE_ID pass's table at `position` answered, for the
// CHG_USER pass (nothing without an answer, a fold or a place to keep it).
void keepAlong(CarriedRows *alongFound, const ColumnFold *fold, qsizetype position,
               const std::optional<AlongRows> &along);

// Adds what the reads along found to the CHG_USER pass's own rows (nothing without `carried`).
void addCarried(PassRows &found, const CarriedRows *carried);

} // namespace vondal::rename
