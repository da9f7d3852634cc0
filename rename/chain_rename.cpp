#include "chain_rename.h"

#include "db/distributed_scope.h"
#include "employee_lookup.h"
#include "messages.h"
#include "one_transaction.h"

#include <QHash>
#include <QSet>

#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vondal::rename {
namespace {

const QByteArray kDescriptionPrefix = "EmpCode run ";

// RDB$TRANSACTIONS keeps a prepared transaction with its state and description until it ends.
constexpr int kLimbo = 1;
constexpr int kCommitted = 2;

struct TransactionRecord {
    qint64 id = 0;
    int state = 0;
    QByteArray description;
};

QList<TransactionRecord> transactionRecords(db::Channels &channels)
{
    db::LookupChannel &lookup = channels.lookup;
    lookup.lookup(QStringLiteral("SELECT RDB$TRANSACTION_ID, RDB$TRANSACTION_STATE, RDB$TRANSACTION_DESCRIPTION "
                                 "FROM RDB$TRANSACTIONS"),
                  {});
    QList<TransactionRecord> records;
    for (; !lookup.eof(); lookup.next())
        records.append({lookup.fieldAsString(0).toLongLong(), lookup.fieldAsString(1).toInt(), lookup.fieldAsBytes(2)});
    return records;
}

// This program's transactions that the member holds in limbo, with their descriptions.
QList<TransactionRecord> ourLimbo(db::Channels &channels)
{
    const std::vector<std::int64_t> ids = channels.connection.limboTransactions();
    if (ids.empty())
        return {};
    QHash<qint64, QByteArray> descriptions;
    for (const TransactionRecord &record : transactionRecords(channels))
        descriptions.insert(record.id, record.description);
    QList<TransactionRecord> ours;
    for (std::int64_t id : ids)
        if (isChainDescription(descriptions.value(id)))
            ours.append({id, kLimbo, descriptions.value(id)});
    return ours;
}

// "EmpCode run <id> over <first>,<second>,..."
QString firstMemberOf(const QByteArray &description)
{
    const qsizetype over = description.indexOf(" over ");
    return over < 0 ? QString() : QString::fromUtf8(description.mid(over + 6)).section(u',', 0, 0);
}

// Firebird's coordinator prepares the databases in the run's order and, once all are prepared,
// commits them in the same order; a database's normal commit erases the run's record from its
// RDB$TRANSACTIONS, and a resolution from limbo marks it committed or rolled back. So the run
// was committed exactly when its first database committed it: that database no longer holds it
// in limbo and has not rolled it back. (Had it never been prepared there, nothing would have
// been prepared anywhere.) Empty when the first database cannot be asked.
std::optional<bool> runWasCommitted(const QByteArray &description, const QHash<QString, ChainMember *> &byName)
{
    ChainMember *first = byName.value(firstMemberOf(description));
    if (!first)
        return std::nullopt;
    try {
        for (const TransactionRecord &record : transactionRecords(*first->channels))
            if (record.description == description)
                return record.state == kCommitted;
        return true;
    } catch (const db::DbError &error) {
        qWarning("%s: %s", qPrintable(first->name), qPrintable(error.message()));
        return std::nullopt;
    }
}

// The members' threads share the form one call at a time, each call under its database's name.
class MemberForm : public FormPort {
    template <typename Call> auto locked(Call &&call) const -> decltype(call())
    {
        const std::lock_guard lock(mutex_);
        return call();
    }

  public:
    MemberForm(FormPort &form, std::mutex &mutex, QString name) : form_(form), mutex_(mutex), name_(std::move(name)) {}
    QString oldCode() const override
    {
        return locked([&] { return form_.oldCode(); });
    }
    QString newCode() const override
    {
        return locked([&] { return form_.newCode(); });
    }
    void setOldCode(const QString &) override {}
    void setNewCode(const QString &) override {}
    void setEmployeeName(const QString &) override {}
    void focusOldCode() override {}
    void focusNewCode() override {}
    // One gauge cannot follow several databases at once.
    void setGaugeMaximum(int) override {}
    void setGaugeValue(int) override {}
    void tableBegun(const QString &column, int index, int count, const QByteArray &table) override
    {
        locked([&] {
            form_.databaseBegun(name_);
            form_.tableBegun(column, index, count, table);
        });
    }
    void tableRenamed(const QString &column, const QByteArray &table, quint64 rows) override
    {
        locked([&] { form_.tableRenamed(column, table, rows); });
    }
    void showMessage(const QString &text, MessageKind kind) override
    {
        locked([&] { form_.showMessage(text, kind); });
    }

  private:
    FormPort &form_;
    std::mutex &mutex_;
    QString name_;
};

// Each member's renames on a thread of its own (the client library serves one thread per
// attachment), so that the databases are worked on at once. The first member's error, in the
// members' order, is raised once every thread has ended; `failed` then names its member.
void renameEveryMember(FormPort &form, QList<ChainMember> &members, const QList<BatchPair> &pairs, QString &failed)
{
    std::mutex mutex;
    std::vector<std::exception_ptr> errors(members.size());
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < members.size(); ++i)
        threads.emplace_back([&, i] {
            try {
                MemberForm memberForm(form, mutex, members[i].name);
                renamePairsInEveryTable(memberForm, *members[i].channels, pairs);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    for (qsizetype i = 0; i < members.size(); ++i)
        if (errors[i]) {
            failed = members[i].name;
            std::rethrow_exception(errors[i]);
        }
}

db::DbError rolledBack(const QString &name, const db::DbError &error)
{
    return db::DbError(QStringLiteral("%1: %2\n%3").arg(name, error.message(), messages::kRolledBack));
}

} // namespace

QByteArray chainDescription(const QString &runId, const QList<ChainMember> &members)
{
    QStringList names;
    for (const ChainMember &member : members)
        names << member.name;
    return kDescriptionPrefix + runId.toUtf8() + " over " + names.join(u',').toUtf8();
}

bool isChainDescription(const QByteArray &description)
{
    return description.startsWith(kDescriptionPrefix);
}

QList<ChainProblem> checkChain(QList<ChainMember> &members, const QList<BatchPair> &pairs)
{
    QList<ChainProblem> problems;
    QSet<QString> oldCodesHeld;
    for (ChainMember &member : members) {
        try {
            if (!ourLimbo(*member.channels).isEmpty())
                problems.append({member.name, QStringLiteral("a rename of an earlier run is in limbo here; run "
                                                             "EmpCode --recover first")});
            for (const BatchPair &pair : pairs) {
                if (lookupEmployee(member.channels->lookup, pair.oldCode))
                    oldCodesHeld.insert(pair.oldCode);
                if (lookupEmployee(member.channels->lookup, pair.newCode))
                    problems.append({member.name, QStringLiteral("new code %1 is in use").arg(pair.newCode)});
            }
        } catch (const db::DbError &error) {
            problems.append({member.name, error.message()});
        }
    }
    for (const BatchPair &pair : pairs)
        if (!oldCodesHeld.contains(pair.oldCode))
            problems.append(
                {QString(), QStringLiteral("old code %1: no employee holds it in any database").arg(pair.oldCode)});
    return problems;
}

void runChainRename(FormPort &form, QList<ChainMember> &members, const QList<BatchPair> &pairs, const QString &runId,
                    ChainObserver *observer)
{
    QList<db::SqlConnection *> connections;
    for (ChainMember &member : members) {
        member.channels->connection.open(); // its own text says enough: nothing started
        connections.append(&member.channels->connection);
    }
    std::optional<db::DistributedScope> transaction;
    QString current;
    try {
        transaction.emplace(connections);
        renameEveryMember(form, members, pairs, current);
        if (observer)
            observer->renamed();
        stopIfRequested();
        current = QStringLiteral("prepare");
        transaction->prepare(chainDescription(runId, members));
    } catch (const db::DbError &error) {
        transaction.reset();
        throw rolledBack(current, error);
    }
    if (observer)
        observer->prepared();
    try {
        transaction->commit();
    } catch (const db::DbError &error) {
        throw LeftInLimbo(error.message() + u'\n' +
                          QStringLiteral("The rename is prepared in every database but not committed in all; "
                                         "run EmpCode --recover."));
    }
    form.showMessage(messages::kDone, MessageKind::Information);
}

QList<RecoveryStep> recoverChain(QList<ChainMember> &members)
{
    QHash<QString, ChainMember *> byName;
    QList<QPair<ChainMember *, TransactionRecord>> inLimbo;
    for (ChainMember &member : members) {
        byName.insert(member.name, &member);
        for (const TransactionRecord &record : ourLimbo(*member.channels))
            inLimbo.append({&member, record});
    }
    QHash<QByteArray, std::optional<bool>> decisions;
    QList<RecoveryStep> steps;
    for (const auto &[member, record] : std::as_const(inLimbo)) {
        if (!decisions.contains(record.description))
            decisions.insert(record.description, runWasCommitted(record.description, byName));
        const std::optional<bool> commit = decisions.value(record.description);
        RecoveryStep step{member->name, record.id, QString::fromUtf8(record.description), commit.value_or(false), {}};
        if (commit)
            member->channels->connection.resolveLimbo(record.id, *commit);
        else
            step.undecided = QStringLiteral("its first database, %1, is not among those given or cannot be reached; "
                                            "left in limbo")
                                 .arg(firstMemberOf(record.description));
        steps.append(step);
    }
    return steps;
}

} // namespace vondal::rename
