#include "chain_rename.h"

#include "db/at_once.h"
#include "db/connection_opening.h"
#include "db/distributed_scope.h"
#include "rename/passes/rename_pass.h"
#include "rename/plan/history_merge.h"
#include "rename/plan/rename_plan.h"
#include "rename/request/employee_lookup.h"
#include "rename/request/messages.h"
#include "rename/request/pair_checks.h"
#include "rename/request/refusal.h"
#include "rename/run/chain_limbo.h"
#include "rename/run/left_behind.h"
#include "rename/run/outcome.h"
#include "rename/run/rename_run.h"
#include "rename/run/run_description.h"
#include "rename/run/run_retry.h"
#include "rename/run/run_tally.h"
#include "rename/stop/run_stop.h"
#include "rename/stop/stop_request.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vondal::rename {
namespace {

// The members' threads share the progress one call at a time, each call under its database's name.
class MemberProgress : public Progress {
  public:
    MemberProgress(Progress &reporter, std::mutex &mutex, QString name)
        : reporter_(reporter), mutex_(mutex), name_(std::move(name))
    {
    }
    // One gauge cannot follow several databases at once: setGaugeMaximum and setGaugeValue stay
    // the defaults, which do nothing.
    void tableBegun(const QString &column, int index, int count, const QByteArray &table) override
    {
        const std::lock_guard lock(mutex_);
        reporter_.databaseBegun(name_);
        reporter_.tableBegun(column, index, count, table);
    }
    void tableRenamed(const QString &column, const QByteArray &table, quint64 rows) override
    {
        const std::lock_guard lock(mutex_);
        reporter_.databaseBegun(name_);
        reporter_.tableRenamed(column, table, rows);
    }
    void tableTriggers(const QString &column, const QByteArray &table, const QStringList &names) override
    {
        const std::lock_guard lock(mutex_);
        reporter_.databaseBegun(name_);
        reporter_.tableTriggers(column, table, names);
    }
    void tableLeftOut(const QString &column, const QByteArray &table, const QStringList &reasons) override
    {
        const std::lock_guard lock(mutex_);
        reporter_.databaseBegun(name_);
        reporter_.tableLeftOut(column, table, reasons);
    }
    void stillWorking(const QString &column, const QList<QByteArray> &tables, qint64 elapsedMs) override
    {
        const std::lock_guard lock(mutex_);
        reporter_.databaseBegun(name_);
        reporter_.stillWorking(column, tables, elapsedMs);
    }
    // Each member decides for its own rows; the merges name the member.
    AllowMerge asking(const AllowMerge &allow) const
    {
        return [this, allow](const QList<HistoryMerge> &merges) {
            QList<HistoryMerge> named = merges;
            for (HistoryMerge &merge : named)
                merge.database = name_;
            const std::lock_guard lock(mutex_);
            return allow && allow(named);
        };
    }

  private:
    Progress &reporter_;
    std::mutex &mutex_;
    QString name_;
};

// Tells the reporter how many members are done with a phase, as each is, from the members' threads;
// under the mutex that every call to the reporter takes while members work at once.
class PhaseCount {
  public:
    PhaseCount(Progress &reporter, std::mutex &mutex, QString phase, qsizetype count)
        : reporter_(reporter), mutex_(mutex), phase_(std::move(phase)), count_(static_cast<int>(count))
    {
    }
    void oneDone()
    {
        const std::lock_guard lock(mutex_);
        reporter_.membersDone(phase_, ++done_, count_);
    }

  private:
    Progress &reporter_;
    std::mutex &mutex_;
    QString phase_;
    int count_;
    int done_ = 0;
};

// Each member's renames on a thread of its own (the client library serves one thread per
// attachment), so that the databases are worked on at once. The first member to fail stops the
// others' statements, so none goes on holding its locks or waiting for one; its error is raised
// once every thread has ended, and `failed` then names its member. A stop on request raises
// Interrupted.
void renameEveryMember(Progress &reporter, std::mutex &mutex, QList<ChainMember> &members, const QList<CodePair> &pairs,
                       const AllowMerge &allowMerge, const RowsGiven &rowsGiven, RunStop &stop, QString &failed,
                       std::vector<RenamedTables> &plans)
{
    plans.assign(static_cast<size_t>(members.size()), {});
    PhaseCount renamed(reporter, mutex, QCoreApplication::translate("rename", "更新資料"), members.size());
    std::vector<std::exception_ptr> errors(members.size());
    std::atomic<qsizetype> firstFailed{-1};
    {
        std::vector<std::jthread> threads;
        for (qsizetype i = 0; i < members.size(); ++i)
            threads.emplace_back([&, i] {
                db::SqlConnection &connection = members.at(i).channels->connection;
                try {
                    const CancelOnStop watch(stop.token(), connection);
                    MemberProgress memberProgress(reporter, mutex, members.at(i).name);
                    plans[i] = renameEveryTable(memberProgress, *members.at(i).channels, pairs, stop.token(),
                                                memberProgress.asking(allowMerge), rowsGiven);
                    renamed.oneDone();
                } catch (...) {
                    errors[i] = std::current_exception();
                    qsizetype none = -1;
                    if (!stop.stopped() && firstFailed.compare_exchange_strong(none, i))
                        stop.stop(RunStop::Reason::MemberFailed);
                }
            });
    } // every thread has ended here
    if (stop.reason() != RunStop::Reason::MemberFailed)
        throwIfStopped(stop.token());
    if (const qsizetype i = firstFailed.load(); i >= 0) {
        failed = members[i].name;
        std::rethrow_exception(errors[i]);
    }
}

// Every problem, read together as the journal records them.
[[noreturn]] void refuse(const QList<ChainProblem> &problems)
{
    QStringList lines;
    for (const ChainProblem &problem : problems)
        lines << (problem.database.isEmpty() ? problem.text : problem.database + QStringLiteral(": ") + problem.text);
    throw Refusal(problems, lines.join(u'\n'));
}

// Two sections that reach one database would wait for each other's row locks for ever. A
// member that cannot be asked is left to the caller.
QList<ChainProblem> sameDatabaseTwice(QList<ChainMember> &members)
{
    std::vector<QString> identities(static_cast<size_t>(members.size()));
    (void)db::atOnce(members.size(),
                     [&](qsizetype i) { identities[i] = members.at(i).channels->connection.databaseIdentity(); });
    QList<ChainProblem> problems;
    QHash<QString, QString> seen; // identity -> the first member's name
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QString &identity = identities[i];
        if (identity.isEmpty())
            continue; // not asked
        if (seen.contains(identity))
            problems.append(
                {0, PairProblem::Kind::SameDatabase,
                 QCoreApplication::translate("rename", "與 %1 是同一個資料庫（%2）..!").arg(seen[identity], identity),
                 members[i].name});
        else
            seen.insert(identity, members[i].name);
    }
    return problems;
}

// The member problems that each database shows of the pairs, and the codes it holds that some
// member must: a rename's old codes, a finish's new ones. A member may well hold neither: a shop
// where the employee never worked keeps no row of theirs in EMPLOYEE.
QList<ChainProblem> problemsOfMember(const ChainMember &member, const QList<CodePair> &pairs, ChainWork work,
                                     QSet<QString> &codesHeld)
{
    const QList<PairInDatabase> found = lookUpPairs(member.channels->lookup, pairs);
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (work == ChainWork::Rename && found[i].oldHeldAs)
            codesHeld.insert(pairs[i].oldCode);
        if (work == ChainWork::Finish && found[i].newInUse)
            codesHeld.insert(pairs[i].newCode);
    }
    QList<ChainProblem> problems;
    const QList<PairProblem> shown =
        work == ChainWork::Rename ? problemsInDatabase(pairs, found, false) : problemsOfFinishing(pairs, found);
    for (PairProblem problem : shown) {
        if (problem.kind == PairProblem::Kind::NewNotHeld)
            continue; // a finish needs the new code in some member, not in each
        problem.database = member.name;
        problems.append(problem);
    }
    return problems;
}

// A code that every member was asked about and none holds.
QList<ChainProblem> missingInEveryMember(const QList<CodePair> &pairs, ChainWork work, const QSet<QString> &codesHeld)
{
    QList<ChainProblem> problems;
    for (const CodePair &pair : pairs) {
        if (work == ChainWork::Rename && !codesHeld.contains(pair.oldCode))
            problems.append(
                {pair.line, PairProblem::Kind::OldMissingAnywhere,
                 QCoreApplication::translate("rename", "原員工代號 %1 不存在任何資料庫中..!").arg(pair.oldCode)});
        if (work == ChainWork::Finish && !codesHeld.contains(pair.newCode))
            problems.append(
                {pair.line, PairProblem::Kind::NewNotHeld,
                 QCoreApplication::translate("rename", "新員工代號 %1 已不屬於任何資料庫中的員工，不能把資料改為它..!")
                     .arg(pair.newCode)});
    }
    return problems;
}

// Every member asked at once; the problems in the members' order.
QList<ChainProblem> problemsInEveryMember(QList<ChainMember> &members, const QList<CodePair> &pairs, ChainWork work,
                                          bool askLimbo, PhaseCount *checked = nullptr)
{
    std::vector<QList<ChainProblem>> ofMember(members.size());
    std::vector<QSet<QString>> heldByMember(members.size());
    const std::vector<std::exception_ptr> errors = db::atOnce(members.size(), [&](qsizetype i) {
        if (askLimbo && !runsInLimbo(*members.at(i).channels).isEmpty())
            ofMember[i].append({0, PairProblem::Kind::InLimbo, messages::recoverLimbo(), members.at(i).name});
        ofMember[i] += problemsOfMember(members.at(i), pairs, work, heldByMember[i]);
        if (checked)
            checked->oneDone();
    });
    QList<ChainProblem> problems;
    QSet<QString> codesHeld;
    bool everyMemberAsked = true;
    for (qsizetype i = 0; i < members.size(); ++i) {
        problems += ofMember[i];
        codesHeld.unite(heldByMember[i]);
        if (!errors[i])
            continue;
        try {
            std::rethrow_exception(errors[i]);
        } catch (const db::DbError &error) {
            problems.append({0, PairProblem::Kind::NotAnswered, error.message(), members[i].name});
            everyMemberAsked = false;
        }
    }
    if (everyMemberAsked)
        problems += missingInEveryMember(pairs, work, codesHeld);
    return problems;
}

// The code whose employee the witness holds: a rename's old code, a finish's new one.
QString witnessedCode(const CodePair &first, ChainWork work)
{
    return work == ChainWork::Rename ? first.oldCode : first.newCode;
}

// The witness first: the first member whose EMPLOYEE holds the witnessed code.
void putWitnessFirst(QList<ChainMember> &members, const CodePair &first, ChainWork work)
{
    std::vector<char> holds(members.size(), 0);
    db::allAtOnce(members.size(), [&](qsizetype i) {
        holds[i] = lookupEmployee(members.at(i).channels->lookup, witnessedCode(first, work)).has_value();
    });
    for (qsizetype i = 0; i < members.size(); ++i)
        if (holds[i]) {
            members.move(i, 0);
            return;
        }
}

RunDescription describe(const QString &runId, const QList<ChainMember> &members, const CodePair &first, ChainWork work)
{
    RunDescription run{runId, {}, members.first().name, first.oldCode, first.newCode, work == ChainWork::Finish};
    for (const ChainMember &member : members)
        run.members << member.name;
    return run;
}

// A prepare that failed on a connection that was lost may have been made on that server all the
// same: its database then keeps the run in limbo.
void answerFailedPrepare(QList<ChainMember> &members, const db::DbError &error)
{
    QStringList lost;
    for (const ChainMember &member : members)
        if (!member.channels->connection.connected())
            lost << member.name;
    // Never tried again: a part may have been prepared.
    if (lost.isEmpty())
        throw db::DbError(rolledBack(error, QCoreApplication::translate("rename", "準備提交")).message());
    throw LeftInLimbo(error.message() + u'\n' +
                      QCoreApplication::translate("rename",
                                                  "準備提交時與 %1 的連線中斷，該資料庫可能留有未決的交易並鎖住資料，"
                                                  "請在每個資料庫都能連上後執行 EmpCode --recover..!")
                          .arg(lost.join(QStringLiteral(", "))));
}

// Every member's connection, open, all opened at once; an error names its member, the first in
// the members' order (nothing has started).
QList<db::SqlConnection *> openEveryMember(QList<ChainMember> &members, PhaseCount *opened = nullptr)
{
    db::allAtOnce(members.size(), [&](qsizetype i) {
        try {
            members.at(i).channels->connection.open();
            if (opened)
                opened->oneDone();
        } catch (const db::OpeningAbandoned &) {
            throw;
        } catch (const db::DbError &error) {
            throw db::DbError(members.at(i).name + QStringLiteral(": ") + error.message());
        }
    });
    QList<db::SqlConnection *> connections;
    for (ChainMember &member : members)
        connections.append(&member.channels->connection);
    return connections;
}

// Checked again inside the transaction: another program may have changed EMPLOYEE since. The
// witness must still hold what the run's description will say it held.
void checkInsideTransaction(Progress &reporter, std::mutex &mutex, QList<ChainMember> &members,
                            const QList<CodePair> &pairs, ChainWork work)
{
    PhaseCount checked(reporter, mutex, QCoreApplication::translate("rename", "檢查代號"), members.size());
    QList<ChainProblem> problems = problemsInEveryMember(members, pairs, work, false, &checked);
    const CodePair &first = pairs.first();
    if (problems.isEmpty() && !lookupEmployee(members.first().channels->lookup, witnessedCode(first, work)))
        problems.append(
            {first.line, work == ChainWork::Rename ? PairProblem::Kind::OldMissing : PairProblem::Kind::NewNotHeld,
             work == ChainWork::Rename
                 ? QCoreApplication::translate("rename", "原員工代號 %1 已不存在..!").arg(first.oldCode)
                 : QCoreApplication::translate("rename", "新員工代號 %1 已不屬於任何員工，不能把資料改為它..!")
                       .arg(first.newCode),
             members.first().name});
    if (!problems.isEmpty())
        refuse(problems);
}

// A database already out of reach has prepared nothing: the run can still roll back whole, where a
// connection lost during the prepare leaves it unknown.
void pingEveryMember(QList<ChainMember> &members, QString &current)
{
    const std::vector<std::exception_ptr> errors =
        db::atOnce(members.size(), [&](qsizetype i) { members.at(i).channels->connection.ping(); });
    for (qsizetype i = 0; i < members.size(); ++i)
        if (errors[i]) {
            current = members[i].name;
            std::rethrow_exception(errors[i]);
        }
}

} // namespace

QList<ChainProblem> unreachableMembers(QList<ChainMember> &members)
{
    const std::vector<std::exception_ptr> errors =
        db::atOnce(members.size(), [&](qsizetype i) { members.at(i).channels->connection.open(); });
    QList<ChainProblem> unreachable;
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (!errors[i])
            continue;
        try {
            std::rethrow_exception(errors[i]);
        } catch (const db::OpeningAbandoned &) {
            throw;
        } catch (const db::DbError &error) {
            unreachable.append({0, PairProblem::Kind::NotAnswered, error.message(), members[i].name});
        }
    }
    return unreachable;
}

QList<ChainProblem> checkChain(QList<ChainMember> &members, const QList<CodePair> &pairs, ChainWork work)
{
    QList<ChainProblem> problems = sameDatabaseTwice(members);
    problems += problemsInEveryMember(members, pairs, work, true);
    return problems;
}

// Asked to stop while the members prepared: the commit has not begun, so every member's prepared
// part is rolled back and the run ends as stopped. A part that cannot be rolled back waits in limbo,
// where the recovery, finding no commit, rolls it back.
[[noreturn]] void rollBackPrepared(db::DistributedScope &transaction)
{
    try {
        transaction.rollBack();
    } catch (const db::DbError &error) {
        throw LeftInLimbo(
            error.message() + u'\n' +
            QCoreApplication::translate("rename", "已要求中止，但有資料庫的更新未能撤銷，請執行 EmpCode --recover..!"));
    }
    throw Interrupted();
}

namespace {

// Every member has promised the commit: one that fails to make it now keeps its part in limbo.
void commitPrepared(db::DistributedScope &transaction, PhaseCount committed)
{
    try {
        transaction.commit([&] { committed.oneDone(); });
    } catch (const db::DbError &error) {
        throw LeftInLimbo(
            error.message() + u'\n' +
            QCoreApplication::translate("rename", "各資料庫的更新都已準備，但未全部提交，請執行 EmpCode --recover..!"));
    }
}

void renameChain(Progress &reporter, QList<ChainMember> &members, const QList<CodePair> &pairs, const QString &runId,
                 const AllowMerge &allowMerge, const RowsGiven &rowsGiven, ChainObserver *observer, ChainWork work,
                 std::vector<RenamedTables> &plans)
{
    if (pairs.isEmpty())
        refuse({{0, PairProblem::Kind::NoPair, QCoreApplication::translate("rename", "沒有要更新的代號..!")}});
    std::mutex reporterMutex; // the members' threads call the reporter one at a time
    PhaseCount opened(reporter, reporterMutex, QCoreApplication::translate("rename", "開啟連線"), members.size());
    openEveryMember(members, &opened);
    if (const QList<ChainProblem> twice = sameDatabaseTwice(members); !twice.isEmpty())
        refuse(twice);
    putWitnessFirst(members, pairs.first(), work);
    RunStop stop;
    std::optional<db::DistributedScope> transaction;
    QString current;
    bool preparing = false; // told by this, not by a name: a section may be called anything
    try {
        // The witness takes part first, so the coordinator prepares and commits it first.
        // A finish's witness tells the recovery nothing by its EMPLOYEE: it tells by its part alone.
        transaction.emplace(openEveryMember(members), work == ChainWork::Finish
                                                          ? db::DistributedScope::FirstPart::Outermost
                                                          : db::DistributedScope::FirstPart::CommitsFirst);
        checkInsideTransaction(reporter, reporterMutex, members, pairs, work);
        renameEveryMember(reporter, reporterMutex, members, pairs, allowMerge, rowsGiven, stop, current, plans);
        if (observer)
            observer->renamed();
        throwIfStopped(stop.token());
        pingEveryMember(members, current);
        if (observer)
            observer->preparing();
        current = QCoreApplication::translate("rename", "準備提交");
        preparing = true;
        reporter.committing();
        PhaseCount prepared(reporter, reporterMutex, current, members.size());
        transaction->prepare(describeRun(describe(runId, members, pairs.first(), work)), [&] { prepared.oneDone(); });
    } catch (const SchemaRefusal &refusal) {
        transaction.reset();
        throw SchemaRefusal(current + QStringLiteral(": ") + refusal.message());
    } catch (const db::DbError &error) {
        transaction.reset(); // rolls back what it can, and lets go of connections that were lost
        if (preparing)
            answerFailedPrepare(members, error);
        throw rolledBack(error, current);
    }
    if (stop.stopped())
        rollBackPrepared(*transaction);
    if (observer)
        observer->prepared();
    commitPrepared(*transaction,
                   PhaseCount(reporter, reporterMutex, QCoreApplication::translate("rename", "提交"), members.size()));
}

// Every member counted at once; in the members' order.
void tellLeftBehindInEveryMember(RunEnd &end, QList<ChainMember> &members, const QList<CodePair> &pairs,
                                 const std::vector<RenamedTables> &plans)
{
    std::vector<RunEnd> ofMember(static_cast<size_t>(members.size()));
    (void)db::atOnce(members.size(), [&](qsizetype i) {
        tellLeftBehind(ofMember[i], *members.at(i).channels, plans[i], pairs, members.at(i).name);
    });
    for (const RunEnd &member : ofMember)
        addLeftBehind(end, member.leftBehind, member.leftBehindUnread);
}

RunEnd tryChainOnce(QList<ChainMember> &members, const QList<CodePair> &pairs, const QString &runId, Progress &progress,
                    const AllowMerge &allowMerge, const RowsGiven &rowsGiven, ChainObserver *observer, ChainWork work)
{
    RunTally tally(progress);
    // A finish moves rows to codes their employees already hold: those rows are theirs, no merge.
    const AllowMerge asked = work == ChainWork::Finish ? AllowMerge(acceptOwnRows) : tally.asking(allowMerge);
    std::vector<RenamedTables> plans;
    RunEnd end =
        tally.told(endOf([&] { renameChain(tally, members, pairs, runId, asked, rowsGiven, observer, work, plans); }));
    if (end.committed()) {
        tally.countingLeftBehind();
        tellLeftBehindInEveryMember(end, members, pairs, plans);
    }
    return end;
}

} // namespace

RunEnd runChainRename(QList<ChainMember> &members, const QList<CodePair> &pairs, const QString &runId,
                      Progress &progress, const AllowMerge &allowMerge, ChainObserver *observer,
                      const RowsGiven &rowsGiven, ChainWork work)
{
    // The fewest retries any member's section allows.
    const auto retries = [&] {
        int fewest = members.isEmpty() ? db::kDefaultRetryCount : std::numeric_limits<int>::max();
        for (const ChainMember &member : members)
            fewest = std::min(fewest, member.channels->connection.retryCount());
        return fewest;
    };
    return retriedOnConflict(progress, retries, [&] {
        return tryChainOnce(members, pairs, runId, progress, allowMerge, rowsGiven, observer, work);
    });
}

} // namespace vondal::rename
