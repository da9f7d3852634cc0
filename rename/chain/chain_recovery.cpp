/*
 * Settles the transactions that runs over several databases left in limbo. recoverChain first
 * reads every member's records and limbo transactions, then makes one decision per run
 * description, and only then resolves each part by it. A settled record in any reachable member
 * decides before the witness is consulted. Parts are matched by the bytes of their description, so
 * the same run gets the same decision in each reachable member. Each outcome, failures included,
 * becomes a RecoveryStep that is both collected and passed to the callback.
 */
#include "chain_recovery.h"

#include "rename/request/employee_lookup.h"
#include "rename/run/chain_limbo.h"
#include "rename/run/run_description.h"

#include <QCoreApplication>
#include <QHash>

#include <optional>

namespace vondal::rename {
namespace {

using Action = RecoveryStep::Action;

struct Decision {
    std::optional<bool> commit; // empty: left in limbo
    QString reason;
};

// What each member that could be looked at holds of this program's runs.
struct Inventory {
    struct Member {
        ChainMember *member = nullptr;
        QList<RunTransaction> limbo;
        QList<RunTransaction> records;
    };
    QList<Member> reachable;

    // Names are compared without regard to case. Null means the member was not given or could not
    // be read.
    const Member *find(const QString &name) const
    {
        for (const Member &entry : reachable)
            if (entry.member->name.compare(name, Qt::CaseInsensitive) == 0)
                return &entry;
        return nullptr;
    }
};

// The first record of this run that is not in limbo decides, in the members' order; a settled
// state other than committed counts as rolled back. An empty result means no reachable member has
// a settled record, and decide then turns to the witness.
std::optional<Decision> fromRecords(const Inventory &inventory, const QByteArray &description)
{
    for (const Inventory::Member &entry : inventory.reachable)
        for (const RunTransaction &record : entry.records)
            if (record.description == description && record.state != kStateLimbo) {
                const bool committed = record.state == kStateCommitted;
                return Decision{committed,
                                committed
                                    ? QCoreApplication::translate("rename", "%1 記載它已提交").arg(entry.member->name)
                                    : QCoreApplication::translate("rename", "%1 記載它已撤銷").arg(entry.member->name)};
            }
    return std::nullopt;
}

bool holdsInLimbo(const Inventory::Member &entry, const QByteArray &description)
{
    for (const RunTransaction &limbo : entry.limbo)
        if (limbo.description == description)
            return true;
    return false;
}

Decision fromWitness(const Inventory &inventory, const QByteArray &description, const RunDescription &run)
{
    // A description written before runs named their witness: its first member was committed first.
    const QString witness = run.witness.isEmpty() ? run.members.first() : run.witness;
    const Inventory::Member *entry = inventory.find(witness);
    if (!entry)
        return {std::nullopt, QCoreApplication::translate("rename", "見證資料庫 %1 不在查看的資料庫中或無法連上，"
                                                                    "請查看它後再執行 --recover..!")
                                  .arg(witness)};
    if (holdsInLimbo(*entry, description))
        return {false, QCoreApplication::translate("rename", "見證資料庫 %1 仍將它留在未決狀態，沒有資料庫提交過它..!")
                           .arg(witness)};
    if (run.witness.isEmpty())
        return {std::nullopt, QCoreApplication::translate("rename", "由舊版程式寫入，沒有記載要在 %1 查看的代號，"
                                                                    "請在那裡查詢代號後以 gfix 提交或撤銷..!")
                                  .arg(witness)};
    // A finish's rollback leaves the witness for last, and leaves it in limbo when another part
    // could not be rolled back: a witness out of limbo was committed.
    if (run.finish)
        return {true, QCoreApplication::translate("rename", "見證資料庫 %1 已不在未決狀態，它已提交..!").arg(witness)};
    // Reached only by a rename whose witness is out of limbo. With old code A1 and new code B2, B2
    // alone means committed and A1 alone means rolled back; both or neither proves nothing and
    // leaves the run in limbo.
    db::LookupChannel &lookup = entry->member->channels->lookup;
    const bool oldHeld = lookupEmployee(lookup, run.oldCode).has_value();
    const bool newHeld = lookupEmployee(lookup, run.newCode).has_value();
    if (newHeld && !oldHeld)
        return {true, QCoreApplication::translate("rename", "見證資料庫 %1 有 %2，已沒有 %3..!")
                          .arg(witness, run.newCode, run.oldCode)};
    if (oldHeld && !newHeld)
        return {false, QCoreApplication::translate("rename", "見證資料庫 %1 仍有 %2，沒有 %3..!")
                           .arg(witness, run.oldCode, run.newCode)};
    const QString text =
        oldHeld
            ? QCoreApplication::translate("rename", "見證資料庫 %1 同時有 %2 與 %3，請查看它後再執行 --recover..!")
            : QCoreApplication::translate("rename", "見證資料庫 %1 既沒有 %2 也沒有 %3，請查看它後再執行 --recover..!");
    return {std::nullopt, text.arg(witness, run.oldCode, run.newCode)};
}

Decision decide(const Inventory &inventory, const QByteArray &description)
{
    if (std::optional<Decision> recorded = fromRecords(inventory, description))
        return *recorded;
    const std::optional<RunDescription> run = parseRunDescription(description);
    // A witness that answered the inventory can still fail during the lookups. The error then
    // becomes the reason, and only this run stays undecided.
    try {
        return fromWitness(inventory, description, *run);
    } catch (const db::DbError &error) {
        return {std::nullopt, QCoreApplication::translate("rename", "無法讀取見證資料庫：%1").arg(error.message())};
    }
}

} // namespace

QList<RecoveryStep> recoverChain(QList<ChainMember> &members, bool dryRun,
                                 const std::function<void(const RecoveryStep &)> &onStep)
{
    QList<RecoveryStep> steps;
    const auto step = [&](const RecoveryStep &done) {
        steps.append(done);
        if (onStep)
            onStep(done);
    };
    Inventory inventory;
    for (ChainMember &member : members) {
        // The records are read first because runsInLimbo takes them. An error in either call keeps
        // the member out of the inventory, so it can serve neither as evidence nor as witness.
        try {
            const QList<RunTransaction> records = runRecords(*member.channels);
            inventory.reachable.append({&member, runsInLimbo(*member.channels, records), records});
        } catch (const db::DbError &error) {
            step({member.name, 0, {}, {}, Action::Unreachable, dryRun, error.message()});
        }
    }
    // Every run is decided before any part is resolved, so no resolution can change the EMPLOYEE
    // rows a later decision reads. A run in limbo in three members is decided once and gives three
    // steps.
    QHash<QByteArray, Decision> decisions;
    for (const Inventory::Member &entry : std::as_const(inventory.reachable))
        for (const RunTransaction &limbo : entry.limbo)
            if (!decisions.contains(limbo.description))
                decisions.insert(limbo.description, decide(inventory, limbo.description));
    for (const Inventory::Member &entry : std::as_const(inventory.reachable)) {
        for (const RunTransaction &limbo : entry.limbo) {
            const Decision &decision = decisions[limbo.description];
            RecoveryStep done{
                entry.member->name,  limbo.id, limbo.description, parseRunDescription(limbo.description)->runId,
                Action::LeftInLimbo, dryRun,   decision.reason};
            // Tests whether there is a decision, not whether it is to commit: a value of false
            // still enters and rolls back.
            if (decision.commit) {
                done.action = *decision.commit ? Action::Committed : Action::RolledBack;
                try {
                    if (!dryRun)
                        entry.member->channels->connection.resolveLimbo(limbo.id, *decision.commit);
                } catch (const db::DbError &error) {
                    // Replaces the action set above, so the step reports the failure; the
                    // remaining parts are still tried.
                    done.action = Action::LeftInLimbo;
                    done.reason = QCoreApplication::translate("rename", "處理失敗：%1").arg(error.message());
                }
            }
            step(done);
        }
    }
    return steps;
}

} // namespace vondal::rename
