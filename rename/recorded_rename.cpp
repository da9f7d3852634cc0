/*
 * Wraps each kind of rename so that its course and its end are written to the journal. A Recorder
 * stands between the run and the real reporter, gathering changes and merges while it passes the
 * calls on; runRecorded() then writes one closing record, at the first message, at an exception or
 * at a plain return. A run over several databases also gets a "prepared" record through
 * PreparedRecorder, under the same id. RecoveryRecorder later uses that id to tie its steps to the
 * run and to find the run's pairs in the journal.
 */
#include "recorded_rename.h"

#include "batch.h"
#include "catalog_name.h"
#include "history_merge.h"
#include "journal.h"
#include "outcome.h"
#include "rename_run.h"
#include "run_description.h"

#include <QElapsedTimer>
#include <QUuid>

#include <functional>

#include <pwd.h>
#include <unistd.h>

namespace vondal::rename {
namespace {

// Uses the effective user id, so a program started under another identity is recorded as that one.
// An id without a passwd entry is recorded as its number.
QString operatingSystemUser()
{
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(geteuid());
}

// Fills in what is known before a run starts. Outcome, detail, duration and changes are left to
// the caller, and `run` stays empty except for runs over several databases and their recovery.
JournalRecord newRecord(const QString &database, const QList<CodePair> &pairs, const QString &connection = {})
{
    JournalRecord record;
    record.time = QDateTime::currentDateTime();
    // Pins the local time to the offset in force now: 14:00 in a zone eight hours ahead stays
    // 14:00, with a fixed offset of 28800 seconds. The instant does not change.
    record.time.setOffsetFromUtc(record.time.offsetFromUtc());
    record.user = operatingSystemUser();
    record.database = database;
    record.connection = connection;
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.undoes = UndoingRun::undone();
    for (const CodePair &pair : pairs)
        record.pairs.append({pair.oldCode, pair.newCode});
    return record;
}

// Passes everything on and keeps what the record needs: each statement's rows, under the
// database it ran in.
class Recorder : public RunReporter {
  public:
    // Only a reference is kept, so the reporter must outlive the recorder.
    explicit Recorder(RunReporter &reporter) : reporter_(reporter) {}
    void setGaugeMaximum(int maximum) override { reporter_.setGaugeMaximum(maximum); }
    void setGaugeValue(int value) override { reporter_.setGaugeValue(value); }
    void databaseBegun(const QString &name) override
    {
        // Must be set before the database's tables report, because changeOf() files each report
        // under the name held here.
        database_ = name;
        reporter_.databaseBegun(name);
    }
    void tableBegun(const QString &column, int index, int count, const QByteArray &table) override
    {
        changeOf(column, table); // in the order the tables begin, whatever comes after
        reporter_.tableBegun(column, index, count, table);
    }
    // The members of a run over several databases report in turns, so a table's reports are
    // gathered under its database, column and name.
    void tableTriggers(const QString &column, const QByteArray &table, const QStringList &names) override
    {
        changeOf(column, table).triggers = names;
        reporter_.tableTriggers(column, table, names);
    }
    void tableLeftOut(const QString &column, const QByteArray &table, const QStringList &reasons) override
    {
        changeOf(column, table).leftOut = reasons;
        reporter_.tableLeftOut(column, table, reasons);
    }
    void tableRenamed(const QString &column, const QByteArray &table, quint64 rows) override
    {
        // Assigned, not added: a second report for the same table replaces the first count.
        changeOf(column, table).rows = rows;
        reporter_.tableRenamed(column, table, rows);
    }
    void membersDone(const QString &phase, int done, int count) override { reporter_.membersDone(phase, done, count); }
    // What the operator allowed, and each merge under the database it was found in.
    bool allowHistoryMerge(const QList<HistoryMerge> &merges) override
    {
        // The real reporter decides first; merges it declines leave no trace in the record.
        const bool allowed = reporter_.allowHistoryMerge(merges);
        if (allowed) {
            mergeAllowed = true;
            for (const HistoryMerge &merge : merges)
                merged.append({merge.database, merge.column, readableCatalogName(merge.table), merge.oldCode,
                               merge.newCode, merge.rows});
        }
        return allowed;
    }
    // A run's message tells its outcome: "處理完成..!" that it renamed, a warning that a check
    // refused it. The journal is written before the message shows: a box the operator leaves open
    // must not hold back the record, nor count in the run's duration.
    void showMessage(const QString &text, MessageKind kind) override
    {
        // The first message settles the record, because later calls of the callback return at
        // once. A kind other than Information is recorded as a refusal with the message's text as
        // detail.
        if (beforeShown)
            beforeShown(kind == MessageKind::Information ? RunEnd{Outcome::Renamed, {}}
                                                         : RunEnd{Outcome::Refused, text});
        reporter_.showMessage(text, kind);
    }

    QList<JournalRecord::Change> changes;
    bool mergeAllowed = false;
    QList<JournalRecord::Merge> merged;
    std::function<void(const RunEnd &)> beforeShown;

  private:
    // Finds the entry for the current database, column and table, or appends one. The reference
    // holds only until the next append, which may move the list's elements, so use it at once and
    // do not store it.
    JournalRecord::Change &changeOf(const QString &column, const QByteArray &table)
    {
        const QString name = readableCatalogName(table);
        // Searched from the end, since a report usually concerns the table begun last.
        for (qsizetype i = changes.size() - 1; i >= 0; --i)
            if (changes[i].database == database_ && changes[i].column == column && changes[i].table == name)
                return changes[i];
        // A table that begins and reports nothing more stays in the list with zero rows.
        changes.append({database_, column, name, 0, {}, {}});
        return changes.last();
    }

    RunReporter &reporter_;
    QString database_;
};

// Runs the rename and records how it ended: once, before its message shows, or when it raised.
void runRecorded(JournalRecord record, Recorder &recorder, const std::function<void()> &rename)
{
    // Started before the rename, so the duration covers the run up to the moment its record is
    // written.
    QElapsedTimer clock;
    clock.start();
    bool recorded = false;
    // Captures this call's locals by reference, and the recorder keeps a copy of it. The recorder
    // must therefore show no message after runRecorded() has returned.
    const auto keep = [&](const RunEnd &end) {
        // A successful run usually gets here twice, at its message and again at the end of
        // runRecorded(); only the first call writes.
        if (std::exchange(recorded, true))
            return;
        record.outcome = journalOutcome(end.outcome);
        record.detail = end.outcome == Outcome::Interrupted ? QStringLiteral("stopped by a signal") : end.detail;
        // Rows that were rolled back changed nothing.
        if (end.outcome == Outcome::Renamed || end.outcome == Outcome::Unknown || end.outcome == Outcome::InLimbo) {
            record.changes = recorder.changes;
            record.merged = recorder.merged;
        }
        // Kept for every outcome, so the record shows the operator's consent even where the merges
        // themselves are left out.
        record.mergeAllowed = recorder.mergeAllowed;
        record.durationMs = clock.elapsed();
        appendToJournal(record);
    };
    recorder.beforeShown = keep;
    try {
        rename();
    } catch (...) {
        // Must run inside the handler, where current_exception() is the one being handled. The
        // bare throw afterwards hands the caller the same exception.
        keep(runEndOf(std::current_exception()));
        throw;
    }
    // Takes effect only when the rename returned without showing a message.
    keep({Outcome::Renamed, {}});
}

// Records "prepared" before passing the point on.
class PreparedRecorder : public ChainObserver {
  public:
    // Holds its own copy of the record, so the "prepared" entry has the pairs and the id but none
    // of the changes gathered during the run. `next` may be null.
    PreparedRecorder(JournalRecord record, ChainObserver *next) : record_(std::move(record)), next_(next) {}
    void prepared() override
    {
        record_.outcome = QStringLiteral("prepared");
        // Written before the next observer hears of it, so whatever that observer does at this
        // point already has the attempt to record "prepared" behind it.
        appendToJournal(record_);
        if (next_)
            next_->prepared();
    }
    void renamed() override
    {
        if (next_)
            next_->renamed();
    }
    void preparing() override
    {
        if (next_)
            next_->preparing();
    }

  private:
    JournalRecord record_;
    ChainObserver *next_;
};

} // namespace

void runRecordedRename(RunReporter &reporter, db::Channels &channels, const CodePair &pair, FormPort *fields)
{
    Recorder recorder(reporter);
    runRecorded(newRecord(channels.connection.configuredDatabase(), {pair}, channels.connection.connectionName()),
                recorder, [&] { runRename(recorder, channels, pair, fields); });
}

void runRecordedRename(FormPort &form, db::Channels &channels)
{
    // The form is passed twice: as the reporter that shows progress and as the fields that a
    // refusal moves.
    runRecordedRename(form, channels, {0, form.oldCode(), form.newCode()}, &form);
}

void runRecordedBatchRename(RunReporter &reporter, db::Channels &channels, const QList<CodePair> &pairs)
{
    Recorder recorder(reporter);
    runRecorded(newRecord(channels.connection.configuredDatabase(), pairs, channels.connection.connectionName()),
                recorder, [&] { runBatchRename(recorder, channels, pairs); });
}

void runRecordedChainRename(RunReporter &reporter, QList<ChainMember> &members, const QList<CodePair> &pairs,
                            ChainObserver *observer)
{
    // The record names its databases together, as in "A,B"; each change inside it names its own,
    // as set by databaseBegun().
    QStringList names;
    for (const ChainMember &member : members)
        names << member.name;
    JournalRecord record = newRecord(names.join(u','), pairs);
    // Set before PreparedRecorder copies the record, so that the "prepared" and the closing entry
    // share one run id. runChainRename() gets the same id, and pairsOf() finds the pairs by it.
    record.run = record.id;
    Recorder recorder(reporter);
    PreparedRecorder prepared(record, observer);
    runRecorded(record, recorder, [&] { runChainRename(recorder, members, pairs, record.run, &prepared); });
}

void recordNotStarted(const NotStarted &run, Outcome outcome)
{
    // No Recorder is involved: the run never began, so the record has no changes or merges.
    JournalRecord record = newRecord(run.database, run.pairs, run.connection);
    record.outcome = journalOutcome(outcome);
    record.detail = run.detail;
    record.durationMs = run.durationMs;
    appendToJournal(record);
}

void RecoveryRecorder::record(const RecoveryStep &step)
{
    // A dry run resolves nothing, and an unreachable database has no outcome to record.
    if (step.dryRun || step.action == RecoveryStep::Action::Unreachable)
        return;
    JournalRecord record = newRecord(step.database, {});
    // When the description cannot be parsed, the step is still recorded, under a fresh id and
    // without pairs.
    if (const std::optional<RunDescription> run = parseRunDescription(step.description)) {
        record.run = run->runId;
        record.id = run->runId; // the recovery's steps belong to the run they resolve
        record.pairs = pairsOf(*run);
    }
    // Any action other than the two named counts as left in limbo.
    record.outcome = step.action == RecoveryStep::Action::Committed    ? QStringLiteral("recovered: committed")
                     : step.action == RecoveryStep::Action::RolledBack ? QStringLiteral("recovered: rolled back")
                                                                       : QStringLiteral("in limbo");
    record.detail = QStringLiteral("transaction %1: %2").arg(step.transaction).arg(step.reason);
    appendToJournal(record);
}

QList<JournalRecord::Pair> RecoveryRecorder::pairsOf(const RunDescription &run)
{
    // The optional tells "not read yet" from "read and empty", so a journal without usable runs is
    // not read again at each step.
    if (!pairsByRun_) {
        // Read once for the whole recovery, however many steps it records.
        pairsByRun_.emplace();
        // The first record that has pairs wins for each run id; later ones, including those the
        // recovery itself wrote, do not replace it.
        for (const JournalRecord &earlier : journalRecords())
            if (!earlier.run.isEmpty() && !earlier.pairs.isEmpty() && !pairsByRun_->contains(earlier.run))
                pairsByRun_->insert(earlier.run, earlier.pairs);
    }
    if (const auto found = pairsByRun_->constFind(run.runId); found != pairsByRun_->cend())
        return *found;
    // Falls back on the transaction's own description, which yields at most one pair; without an
    // old code there is none to give.
    if (run.oldCode.isEmpty())
        return {};
    return {{run.oldCode, run.newCode}};
}

} // namespace vondal::rename
