// What a run reports while it goes, and nothing else: a gauge over the tables of the pass under
// way, each table as it begins and ends, and, for a run over several databases, each database
// and how many are done with a phase. A front end shows what it wants of it; every call has a
// default that ignores it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vondal::rename {

class Progress {
  public:
    virtual ~Progress() = default;
    virtual void setGaugeMaximum(int /*maximum*/) {}
    virtual void setGaugeValue(int /*value*/) {}
    // The run is about to rename the column in the index-th of count tables (from 1), named as
    // the catalog holds it.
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
    // The server has worked on the column for so long without answering: a large table, or a row
    // that another program holds locked. `tables` are where it may be: the one table it is at
    // when the engine answers table by table (the embedded engine) or a server's monitoring
    // tables tell it, otherwise the tables of the request under way not yet answered (a remote
    // client hands out a request's answers in batches). Called about ten times a second while it
    // lasts, so that a window keeps painting.
    virtual void stillWorking(const QString & /*column*/, const QList<QByteArray> & /*tables*/, qint64 /*elapsedMs*/) {}
    // The whole run's work is done; its transaction is being committed.
    virtual void committing() {}
    // The run committed; the rows that others wrote with an old code meanwhile are being counted.
    virtual void countingLeftBehind() {}
    // A stop was asked: everything the run did is being rolled back.
    virtual void rollingBack() {}
    // A try ended in an update conflict or a deadlock and everything was rolled back: the run
    // starts again from its checks after `pauseMs`, as try `attempt` (from 2) of `tries`.
    virtual void retrying(int /*attempt*/, int /*tries*/, const QString & /*why*/, int /*pauseMs*/) {}
};

} // namespace vondal::rename
