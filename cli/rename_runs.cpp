#include "rename_runs.h"

#include "chain_members.h"
#include "db/channels.h"
#include "rename/chain/chain_rename.h"
#include "rename/journal/recorded_rename.h"
#include "rename/request/batch.h"
#include "rename/run/chain_limbo.h"
#include "rename/run/dry_run.h"
#include "rename/run/rename_run.h"
#include "rename/stop/run_stop.h"
#include "rename_session.h"

#include <QCoreApplication>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

using rename::Outcome;
using rename::RunEnd;

QString located(const QString &path, const rename::PairProblem &problem)
{
    return problem.line > 0 ? QStringLiteral("%1:%2: %3").arg(path).arg(problem.line).arg(problem.text)
                            : QStringLiteral("%1: %2").arg(path, problem.text);
}

// Every problem on a line of its own: a batch file's located in it, a chain's named by database.
QString problemsText(const QList<rename::PairProblem> &problems, const QString &path = QString())
{
    QStringList lines;
    for (const rename::PairProblem &problem : problems)
        lines << (!path.isEmpty()              ? located(path, problem)
                  : problem.database.isEmpty() ? problem.text
                                               : problem.database + QStringLiteral(": ") + problem.text);
    return lines.join(u'\n');
}

// The codes' own problems: a batch file's, found as it was read, or the policy's (a single rename
// in one database is checked by the run itself, in the window's words).
QList<rename::PairProblem> problemsOfCodes(const PairsRequest &request)
{
    return request.path.isEmpty() ? rename::problemsOf(request.pairs) : request.problems;
}

// An undo's rows that the run it takes back gave its codes; none for any other run.
rename::RowsGiven rowsGiven(const PairsRequest &request)
{
    return request.undo ? rowsGivenBy(*request.undo) : rename::RowsGiven();
}

RunEnd refusedBy(const QList<rename::PairProblem> &problems, const QString &path = QString())
{
    return {Outcome::Refused, problems, problemsText(problems, path)};
}

int runOne(const PairsRequest &request, const QString &section)
{
    RenameSession session(request, {section});
    if (const std::optional<int> refused = session.refuseUnusableSections())
        return *refused;
    db::Channels channels(section);
    const bool finish = request.checks == rename::RenameRequest::Checks::Finish;
    if (request.dryRun) {
        QList<rename::RowsToRename> counts;
        const RunEnd end = rename::endOf([&] {
            counts = finish ? rename::countRowsToFinish(channels, request.pairs)
                            : rename::countRowsToRename(channels, request.pairs.first(), session.allowMerge(),
                                                        rowsGiven(request));
        });
        return session.presentCounts(end, counts);
    }
    return session.present(rename::runRecordedRename(
        {request.pairs, request.checks, session.allowMerge(), rowsGiven(request)}, channels, session.console()));
}

// The database's problems of the batch's pairs; a failure that met an earlier run's rows in limbo
// says how to resolve them.
void checkBatchAgainstDatabase(rename::Batch &batch, db::Channels &channels)
{
    rename::runStoppably({&channels.connection}, [&](const rename::RunStop &stop) {
        try {
            rename::checkBatchAgainstDatabase(batch, channels.lookup);
        } catch (const db::DbError &error) {
            stop.throwIfStopped();
            throw rename::withLimboHint(error, channels);
        }
    });
}

// Every problem of the batch, its file's and the database's, in one report; nothing runs unless
// there are none.
int runBatch(const PairsRequest &request, const QString &section)
{
    RenameSession session(request, {section});
    if (const std::optional<int> refused = session.refuseUnusableSections())
        return *refused;
    db::Channels channels(section);
    const QString database = channels.connection.configuredDatabase();
    rename::Batch batch{request.pairs, problemsOfCodes(request)};
    if (const RunEnd end = session.checked(database, [&] { checkBatchAgainstDatabase(batch, channels); });
        end.outcome != Outcome::Renamed)
        return session.present(end);
    if (!batch.problems.isEmpty())
        return session.endedBeforeStart(database, refusedBy(batch.problems, request.path));
    if (request.dryRun) {
        QList<rename::RowsToRename> counts;
        const RunEnd end = rename::endOf([&] {
            counts = rename::countRowsToRename(channels, batch.pairs, session.allowMerge(), rowsGiven(request));
        });
        return session.presentCounts(end, counts);
    }
    return session.present(rename::runRecordedRename(
        {batch.pairs, rename::RenameRequest::Checks::Batch, session.allowMerge(), rowsGiven(request)}, channels,
        session.console()));
}

// Every database must answer before any code is checked: a code missing from those that did may
// be in one that did not.
std::optional<RunEnd> unreachableIn(ChainMembers &chain, const rename::RunStop &stop)
{
    const QList<rename::ChainProblem> unreachable = rename::unreachableMembers(chain.members);
    stop.throwIfStopped(); // a stop gave up on the openings: no database is to blame
    if (unreachable.isEmpty())
        return std::nullopt;
    QStringList which;
    for (const rename::ChainProblem &problem : unreachable)
        which << problem.database;
    return RunEnd{Outcome::RolledBack,
                  {},
                  problemsText(unreachable) + u'\n' +
                      Text::tr("無法連上 %1，未檢查代號，資料未變更..!").arg(which.join(QStringLiteral(", ")))};
}

// Every problem in every database first; then one transaction over all of them.
int runChain(const PairsRequest &request, const QStringList &names)
{
    RenameSession session(request, names);
    if (const std::optional<int> refused = session.refuseUnusableSections())
        return *refused;
    ChainMembers chain(names);
    const QString database = names.join(u',');
    const rename::ChainWork work =
        request.checks == rename::RenameRequest::Checks::Finish ? rename::ChainWork::Finish : rename::ChainWork::Rename;
    QList<rename::PairProblem> problems = problemsOfCodes(request);
    QString path = request.path;
    if (problems.isEmpty()) {
        std::optional<RunEnd> unreachable;
        const RunEnd end = session.checked(database, [&] {
            rename::runStoppably(chain.connections(), [&](const rename::RunStop &stop) {
                unreachable = unreachableIn(chain, stop);
                if (!unreachable)
                    problems = rename::checkChain(chain.members, request.pairs, work);
            });
        });
        if (end.outcome != Outcome::Renamed)
            return session.present(end);
        if (unreachable)
            return session.endedBeforeStart(database, *unreachable);
        path.clear(); // the database's problems are named by database, not located in the file
    }
    if (!problems.isEmpty())
        return session.endedBeforeStart(database, refusedBy(problems, path));
    if (request.dryRun)
        return session.presentDryRun(rename::endOf([&] {
            // A finish's rows of the new codes are their employees' own: no merge to ask about.
            const rename::AllowMerge allowMerge =
                work == rename::ChainWork::Finish ? rename::AllowMerge(rename::acceptOwnRows) : session.allowMerge();
            for (rename::ChainMember &member : chain.members)
                session.sayCounts(
                    rename::countRowsToRename(*member.channels, request.pairs, allowMerge, rowsGiven(request)),
                    member.name);
        }));
    return session.present(rename::runRecordedChainRename(chain.members, request.pairs, session.console(),
                                                          session.allowMerge(), nullptr, rowsGiven(request), work));
}

} // namespace

int renameInSections(const PairsRequest &request, const QStringList &sections)
{
    if (sections.size() > 1)
        return runChain(request, sections);
    const QString section = sections.isEmpty() ? QStringLiteral("Vondal") : sections.first();
    if (request.checks == rename::RenameRequest::Checks::Batch)
        return runBatch(request, section);
    // A finish of a run in one database, whatever the number of its pairs, checks them itself.
    return runOne(request, section);
}

} // namespace vondal::cli
