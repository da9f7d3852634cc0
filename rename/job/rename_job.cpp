#include "rename_job.h"

#include "db/section_problem.h"
#include "rename/chain/chain_members.h"
#include "rename/chain/chain_rename.h"
#include "rename/journal/recorded_rename.h"
#include "rename/request/batch.h"
#include "rename/run/chain_limbo.h"
#include "rename/run/rename_run.h"
#include "rename/stop/run_stop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <optional>

namespace vondal::rename {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(rename)
};

QString located(const QString &file, const PairProblem &problem)
{
    return problem.line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(problem.line).arg(problem.text)
                            : QStringLiteral("%1: %2").arg(file, problem.text);
}

// Every problem on a line of its own: a batch file's located in it, a chain's named by database.
QString problemsText(const QList<PairProblem> &problems, const QString &file = QString())
{
    QStringList lines;
    for (const PairProblem &problem : problems)
        lines << (!file.isEmpty()              ? located(file, problem)
                  : problem.database.isEmpty() ? problem.text
                                               : problem.database + QStringLiteral(": ") + problem.text);
    return lines.join(u'\n');
}

RunEnd refusedBy(const QList<PairProblem> &problems, const QString &file = QString())
{
    return {Outcome::Refused, problems, problemsText(problems, file)};
}

// What keeps any of the sections from being used, each named with its file.
std::optional<QString> unusableSections(const QStringList &sections)
{
    QStringList problems;
    for (const QString &section : sections)
        if (const std::optional<QString> problem = db::sectionProblem(section))
            problems << *problem;
    if (problems.isEmpty())
        return std::nullopt;
    return problems.join(u'\n');
}

// A job under way: its clock, and the record of an end that came before its transaction.
class JobRun {
  public:
    explicit JobRun(const RenameJob &job) : job_(job) { clock_.start(); }

    const RenameJob &job() const { return job_; }
    RenameRequest request(const QList<CodePair> &pairs, RenameRequest::Checks checks) const
    {
        return {pairs, checks, job_.allowMerge, job_.mergeAnswerWaits, job_.rowsGiven};
    }

    // Records the end (a dry run is no attempt to rename) and returns it.
    RunEnd endedBeforeStart(const QString &database, const RunEnd &end, std::optional<qint64> durationMs = {}) const
    {
        if (!job_.dryRun)
            recordNotStarted({job_.sections.size() == 1 ? job_.sections.first() : QString(), database, job_.pairs,
                              durationMs.value_or(clock_.elapsed()), job_.takesUp},
                             end);
        return end;
    }
    // Checks that come before the run's transaction: a stop or an error there ends the job.
    std::optional<RunEnd> checked(const QString &database, const std::function<void()> &checks) const
    {
        const RunEnd end = endOf(checks);
        if (end.outcome != Outcome::Renamed)
            return endedBeforeStart(database, end);
        return std::nullopt;
    }
    // A section that cannot be used ends the job before any connection is tried; nothing was
    // looked at, so the record names the sections and took no time.
    std::optional<RunEnd> refuseUnusableSections() const
    {
        const std::optional<QString> problems = unusableSections(job_.sections);
        if (!problems)
            return std::nullopt;
        return endedBeforeStart(job_.sections.join(u','), {Outcome::RolledBack, {}, *problems}, 0);
    }
    void counted(const QList<RowsToRename> &counts, const QString &member = {}) const
    {
        if (job_.counted)
            job_.counted(counts, member);
    }

  private:
    const RenameJob &job_;
    QElapsedTimer clock_;
};

// One pair, or a finish's pairs, in one database: the run checks them itself.
RunEnd runOne(const JobRun &run, db::Channels &channels, Progress &progress)
{
    const RenameJob &job = run.job();
    const bool finish = job.checks == RenameRequest::Checks::Finish;
    if (job.dryRun)
        return endOf([&] {
            run.counted(finish ? countRowsToFinish(channels, job.pairs)
                               : countRowsToRename(channels, job.pairs.first(), job.allowMerge, job.rowsGiven));
        });
    return runRecordedRename(run.request(job.pairs, job.checks), channels, progress, job.takesUp);
}

// The database's problems of the batch's pairs; a failure that met an earlier run's rows in limbo
// says how to resolve them.
void checkBatchAgainstDatabase(Batch &batch, db::Channels &channels)
{
    runStoppably({&channels.connection}, [&](const std::stop_token &stop) {
        try {
            rename::checkBatchAgainstDatabase(batch, channels.lookup);
        } catch (const db::DbError &error) {
            throwIfStopped(stop);
            throw withLimboHint(error, channels);
        }
    });
}

// Every problem of the batch, its file's and the database's, in one report; nothing runs unless
// there are none.
RunEnd runBatch(const JobRun &run, db::Channels &channels, Progress &progress)
{
    const RenameJob &job = run.job();
    const QString database = channels.connection.configuredDatabase();
    Batch batch{job.pairs, job.file.isEmpty() ? problemsOf(job.pairs) : job.problems};
    if (const std::optional<RunEnd> failed = run.checked(database, [&] { checkBatchAgainstDatabase(batch, channels); }))
        return *failed;
    if (!batch.problems.isEmpty())
        return run.endedBeforeStart(database, refusedBy(batch.problems, job.file));
    if (job.dryRun)
        return endOf([&] { run.counted(countRowsToRename(channels, batch.pairs, job.allowMerge, job.rowsGiven)); });
    return runRecordedRename(run.request(batch.pairs, RenameRequest::Checks::Batch), channels, progress, job.takesUp);
}

// Every database must answer before any code is checked: a code missing from those that did may
// be in one that did not.
std::optional<RunEnd> unreachableIn(ChainMembers &chain, const std::stop_token &stop)
{
    const QList<ChainProblem> unreachable = unreachableMembers(chain.members);
    throwIfStopped(stop); // a stop gave up on the openings: no database is to blame
    if (unreachable.isEmpty())
        return std::nullopt;
    QStringList which;
    for (const ChainProblem &problem : unreachable)
        which << problem.database;
    return RunEnd{Outcome::RolledBack,
                  {},
                  problemsText(unreachable) + u'\n' +
                      Text::tr("無法連上 %1，未檢查代號，資料未變更..!").arg(which.join(QStringLiteral(", ")))};
}

// Every problem in every database first; then one transaction over all of them.
RunEnd runChain(const JobRun &run, Progress &progress)
{
    const RenameJob &job = run.job();
    ChainMembers chain(job.sections);
    const QString database = job.sections.join(u',');
    const ChainWork work = job.checks == RenameRequest::Checks::Finish ? ChainWork::Finish : ChainWork::Rename;
    QList<PairProblem> problems = job.file.isEmpty() ? problemsOf(job.pairs) : job.problems;
    QString file = job.file;
    if (problems.isEmpty()) {
        std::optional<RunEnd> unreachable;
        if (const std::optional<RunEnd> failed = run.checked(database, [&] {
                runStoppably(chain.connections(), [&](const std::stop_token &stop) {
                    unreachable = unreachableIn(chain, stop);
                    if (!unreachable)
                        problems = checkChain(chain.members, job.pairs, work);
                });
            }))
            return *failed;
        if (unreachable)
            return run.endedBeforeStart(database, *unreachable);
        file.clear(); // the database's problems are named by database, not located in the file
    }
    if (!problems.isEmpty())
        return run.endedBeforeStart(database, refusedBy(problems, file));
    if (job.dryRun)
        return endOf([&] {
            // A finish's rows of the new codes are their employees' own: no merge to ask about.
            const AllowMerge allowMerge = work == ChainWork::Finish ? AllowMerge(acceptOwnRows) : job.allowMerge;
            for (ChainMember &member : chain.members)
                run.counted(countRowsToRename(*member.channels, job.pairs, allowMerge, job.rowsGiven), member.name);
        });
    return runRecordedChainRename(chain.members, job.pairs, progress, job.allowMerge, nullptr, job.rowsGiven, work,
                                  job.takesUp);
}

// In one database: a batch checks every pair before anything runs; one pair, and a finish of a
// run in one database whatever the number of its pairs, are checked by the run itself.
RunEnd runInOne(const JobRun &run, db::Channels &channels, Progress &progress)
{
    if (run.job().checks == RenameRequest::Checks::Batch)
        return runBatch(run, channels, progress);
    return runOne(run, channels, progress);
}

} // namespace

RunEnd runJob(const RenameJob &job, Progress &progress)
{
    const JobRun run(job);
    if (const std::optional<RunEnd> refused = run.refuseUnusableSections())
        return *refused;
    if (job.sections.size() > 1)
        return runChain(run, progress);
    db::Channels channels(job.sections.first());
    return runInOne(run, channels, progress);
}

RunEnd runJob(const RenameJob &job, db::Channels &channels, Progress &progress)
{
    return runInOne(JobRun(job), channels, progress);
}

} // namespace vondal::rename
