/*
 * Wraps runs so that each leaves a record in the journal, while the caller gets the run's own end
 * back. A record is filled with what is known beforehand, the run is carried out and timed, and
 * its end is copied in and appended. A run over several databases also appends a "prepared" record
 * midway, under the same id. Runs that never began and the steps of a recovery are recorded
 * directly, the latter with pairs looked up in earlier records.
 */
#include "recorded_rename.h"

#include "journal.h"
#include "journal_platform.h"
#include "rename/run/outcome.h"
#include "rename/run/rename_run.h"
#include "rename/run/run_description.h"

#include <QElapsedTimer>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace vondal::rename {
namespace {

JournalRecord newRecord(const QString &database, const QList<CodePair> &pairs, const TakenUp &takesUp,
                        const QString &connection = {})
{
    JournalRecord record;
    record.time = QDateTime::currentDateTime();
    // Pins the offset in force now without moving the clock time: Qt's ISO text of a plain local
    // time carries no offset.
    record.time.setOffsetFromUtc(record.time.offsetFromUtc());
    record.user = operatingSystemUser();
    record.database = database;
    record.connection = connection;
    // A fresh id for each record; a recovery step replaces it with the id of the run it belongs
    // to.
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.undoes = takesUp.undone();
    record.finishes = takesUp.finished();
    for (const CodePair &pair : pairs)
        record.pairs.append({pair.oldCode, pair.newCode});
    return record;
}

QString detailOf(const RunEnd &end)
{
    return end.outcome == Outcome::Interrupted ? QStringLiteral("stopped by a signal") : end.detail;
}

// The operator's answer, timed: the time a question stands open is the operator's, not the work's.
AllowMerge timed(const AllowMerge &allow, qint64 &askedMs)
{
    // An empty callback stays empty, so the run can still tell that nobody can be asked; a wrapper
    // would look like a set one.
    if (!allow)
        return {};
    // The total is captured by reference and added to at each question, so the caller's variable
    // must outlive the run.
    return [allow, &askedMs](const QList<HistoryMerge> &merges) {
        QElapsedTimer clock;
        clock.start();
        const bool allowed = allow(merges);
        askedMs += clock.elapsed();
        return allowed;
    };
}

// The run's end as the journal keeps it, with the work's time; `askedMs` is what the operator's
// answers took of it, once the run has ended.
RunEnd recorded(JournalRecord record, const std::function<RunEnd()> &run, const qint64 &askedMs = 0)
{
    QElapsedTimer clock;
    clock.start();
    const RunEnd end = run();
    record.outcome = journalOutcomeOf(end);
    record.detail = detailOf(end);
    // Rows that were rolled back changed nothing.
    if (end.changesMayStand()) {
        record.changes = end.changes;
        record.merged = end.merged;
    }
    record.retries = end.retries;
    record.leftBehind = end.leftBehind;
    record.leftBehindUnread = end.leftBehindUnread;
    record.mergeAllowed = end.mergeAllowed;
    // `askedMs` is a reference because the run raises it: 5000 ms with a question open for 3000 is
    // recorded as 2000. The two clocks round to milliseconds separately, so the difference is kept
    // from falling below zero.
    record.durationMs = std::max<qint64>(0, clock.elapsed() - askedMs);
    appendToJournal(record);
    return end;
}

// Records "prepared" before passing the point on.
class PreparedRecorder : public ChainObserver {
  public:
    PreparedRecorder(JournalRecord record, ChainObserver *next) : record_(std::move(record)), next_(next) {}
    void prepared() override
    {
        // Only the outcome is set on this copy; changes and duration come with the record of the
        // run's end, a second line with the same id.
        record_.outcome = JournalOutcome::Prepared;
        // Written first, so that the journal has been given the line before the next observer
        // acts.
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

RunEnd runRecordedRename(const RenameRequest &request, db::Channels &channels, Progress &progress,
                         const TakenUp &takesUp)
{
    qint64 askedMs = 0;
    // The request is const, so a copy carries the timed callback.
    RenameRequest asked = request;
    asked.allowMerge = timed(request.allowMerge, askedMs);
    return recorded(
        newRecord(channels.connection.configuredDatabase(), request.pairs, takesUp,
                  channels.connection.connectionName()),
        [&] { return runRename(asked, channels, progress); }, askedMs);
}

RunEnd runRecordedChainRename(QList<ChainMember> &members, const QList<CodePair> &pairs, Progress &progress,
                              const AllowMerge &allowMerge, ChainObserver *observer, const RowsGiven &rowsGiven,
                              ChainWork work, const TakenUp &takesUp)
{
    QStringList names;
    for (const ChainMember &member : members)
        names << member.name;
    JournalRecord record = newRecord(names.join(u','), pairs, takesUp);
    // Set before the recorder below copies the record, so that both lines name the same run.
    record.run = record.id;
    PreparedRecorder prepared(record, observer);
    qint64 askedMs = 0;
    const AllowMerge asked = timed(allowMerge, askedMs);
    return recorded(
        record, [&] { return runChainRename(members, pairs, record.run, progress, asked, &prepared, rowsGiven, work); },
        askedMs);
}

void recordNotStarted(const NotStarted &run, const RunEnd &end)
{
    JournalRecord record = newRecord(run.database, run.pairs, run.takesUp, run.connection);
    // Nothing began that could have been rolled back: a refusal is one, anything else did not start.
    RunEnd notBegun = end;
    // Even an end marked as begun becomes "not started" here, unless it was refused.
    notBegun.begun = false;
    record.outcome = journalOutcomeOf(notBegun);
    record.detail = detailOf(end);
    record.durationMs = run.durationMs;
    appendToJournal(record);
}

void RecoveryRecorder::record(const RecoveryStep &step)
{
    // Neither a dry run nor an unreachable database resolved anything, so neither leaves a record.
    if (step.dryRun || step.action == RecoveryStep::Action::Unreachable)
        return;
    JournalRecord record = newRecord(step.database, {}, {});
    if (const std::optional<RunDescription> run = parseRunDescription(step.description)) {
        record.run = run->runId;
        record.id = run->runId; // the recovery's steps belong to the run they resolve
        record.pairs = pairsOf(*run);
    }
    // Unreachable has returned above; whatever is neither committed nor rolled back counts as
    // still in limbo.
    record.outcome = step.action == RecoveryStep::Action::Committed    ? JournalOutcome::RecoveredCommitted
                     : step.action == RecoveryStep::Action::RolledBack ? JournalOutcome::RecoveredRolledBack
                                                                       : JournalOutcome::InLimbo;
    // The reason goes in last, so a "%1" inside its text is not taken for a placeholder.
    record.detail = QStringLiteral("transaction %1: %2").arg(step.transaction).arg(step.reason);
    appendToJournal(record);
}

QList<JournalRecord::Pair> RecoveryRecorder::pairsOf(const RunDescription &run)
{
    // Unset means not read yet, which differs from read and found empty: a journal without such
    // runs is not read again.
    if (!pairsByRun_) {
        // Read once for the whole recovery, however many steps it records.
        pairsByRun_.emplace();
        // Records come oldest first and the first one with pairs wins, so a run's later lines,
        // such as its end or an earlier recovery's, do not replace them.
        for (const JournalRecord &earlier : journalRecords(&damaged_))
            if (!earlier.run.isEmpty() && !earlier.pairs.isEmpty() && !pairsByRun_->contains(earlier.run))
                pairsByRun_->insert(earlier.run, earlier.pairs);
    }
    if (const auto found = pairsByRun_->constFind(run.runId); found != pairsByRun_->cend())
        return *found;
    // With no record of the run, the one pair in the transaction's description has to do; without
    // an old code there, the record gets no pairs.
    if (run.oldCode.isEmpty())
        return {};
    return {{run.oldCode, run.newCode}};
}

} // namespace vondal::rename
