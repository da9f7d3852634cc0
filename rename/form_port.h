// What the rename run tells the outside while it goes (RunReporter), and what the code checks
// need of the window besides (FormPort): its fields and their focus. The window implements both;
// the command line and tests implement what they use.
#pragma once

#include <QString>
#include <QStringList>

namespace vondal::rename {

enum class MessageKind { Warning, Information };

struct HistoryMerge; // history_merge.h

class RunReporter {
  public:
    virtual ~RunReporter() = default;
    virtual void setGaugeMaximum(int /*maximum*/) {}
    virtual void setGaugeValue(int /*value*/) {}
    // The run is about to rename the column in the index-th of count tables (from 1), named as
    // the catalog holds it; for a progress display that says more than the gauge.
    virtual void tableBegun(const QString & /*column*/, int /*index*/, int /*count*/, const QByteArray & /*table*/) {}
    // The run moves on to the database of the given connection, for a run over several.
    virtual void databaseBegun(const QString & /*name*/) {}
    // The statement for that table will set off these UPDATE triggers for each row it changes.
    virtual void tableTriggers(const QString & /*column*/, const QByteArray & /*table*/, const QStringList & /*names*/)
    {
    }
    // Pairs that the table's column cannot take are left out there, for these reasons (one line
    // each); when every pair is, no statement runs for the table.
    virtual void tableLeftOut(const QString & /*column*/, const QByteArray & /*table*/, const QStringList & /*reasons*/)
    {
    }
    // For a run over several databases, each phase of which works on all of them at once: so many
    // of count databases are done with the phase, named for the operator.
    virtual void membersDone(const QString & /*phase*/, int /*done*/, int /*count*/) {}
    // The statement for that table changed so many rows.
    virtual void tableRenamed(const QString & /*column*/, const QByteArray & /*table*/, quint64 /*rows*/) {}
    // Rows already hold the new codes: renamed, two employees' histories become one for good.
    // True when the operator means it; asked before anything changes, in the run's transaction.
    virtual bool allowHistoryMerge(const QList<HistoryMerge> & /*merges*/) { return false; }
    virtual void showMessage(const QString &text, MessageKind kind) = 0;
};

class FormPort : public RunReporter {
  public:
    virtual QString oldCode() const = 0;
    virtual QString newCode() const = 0;
    virtual void setOldCode(const QString &text) = 0;
    virtual void setNewCode(const QString &text) = 0;
    virtual void setEmployeeName(const QString &text) = 0;
    virtual void focusOldCode() = 0;
    virtual void focusNewCode() = 0;
};

} // namespace vondal::rename
