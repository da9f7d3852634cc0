/*
 * Translates between the exceptions a run raises and the RunEnd that reports it. endOf runs the
 * work and hands anything raised to runEndOf, which rethrows it and lets the order of its catch
 * clauses pick the outcome. rolledBack prepares an error beforehand, adding the line that runEndOf
 * then carries into the detail.
 */
#include "outcome.h"

#include "chain_limbo.h"
#include "db/connection_opening.h"
#include "rename/plan/rename_plan.h"
#include "rename/request/messages.h"
#include "rename/request/refusal.h"
#include "rename/stop/stop_request.h"
#include "rename_run.h"

#include <QCoreApplication>

namespace vondal::rename {

QString unexpectedErrorText(const QString &what)
{
    return QCoreApplication::translate("rename", "未預期的錯誤：%1").arg(what);
}

RunEnd runEndOf(const std::exception_ptr &raised)
{
    // Null means that nothing was raised, and a default RunEnd reads as Renamed.
    // std::rethrow_exception must not be given a null pointer.
    if (!raised)
        return {};
    // The most particular first: the run's own errors are database errors too.
    try {
        std::rethrow_exception(raised);
    } catch (const NotBegun &notBegun) {
        // The cause is classified by the same clauses, so a DbError from opening the connection
        // ends as RolledBack, with begun false.
        RunEnd end = runEndOf(notBegun.cause());
        end.begun = false;
        return end;
    } catch (const Refusal &refusal) {
        return {Outcome::Refused, refusal.problems(), refusal.text()};
    } catch (const MergeDeclined &refusal) {
        RunEnd end{Outcome::Refused, {}, refusal.message()};
        // withMergesDecided asks the operator only when this flag is set; the SchemaRefusal clause
        // below leaves it false.
        end.mergeDeclined = true;
        return end;
    } catch (const SchemaRefusal &refusal) {
        return {Outcome::Refused, {}, refusal.message()};
    } catch (const Interrupted &) {
        return {Outcome::Interrupted};
    } catch (const db::OpeningAbandoned &) {
        return {Outcome::Interrupted};
    } catch (const OutcomeUnknown &error) {
        return {Outcome::Unknown, {}, error.message()};
    } catch (const LeftInLimbo &error) {
        return {Outcome::InLimbo, {}, error.message()};
    } catch (const db::DbError &error) {
        RunEnd end{Outcome::RolledBack, {}, error.message()};
        end.conflicted = error.conflict();
        return end;
    } catch (const std::exception &error) {
        // Not one of the run's own: whatever it held open was let go on the way out, and a
        // transaction it had not committed rolled back.
        return {Outcome::RolledBack, {}, unexpectedErrorText(QString::fromLocal8Bit(error.what()))};
    } catch (...) {
        return {Outcome::RolledBack, {}, unexpectedErrorText(QStringLiteral("?"))};
    }
}

RunEnd endOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (...) {
        return runEndOf(std::current_exception());
    }
    return {};
}

db::DbError rolledBack(const db::DbError &error, const QString &where)
{
    const QString prefix = where.isEmpty() ? QString() : where + QStringLiteral(": ");
    // Builds a plain DbError whatever type came in, so runEndOf takes it for RolledBack. The cause
    // is kept, and only the text grows: where "A" and message "m" give "A: m", then the
    // rolled-back line.
    return db::DbError(prefix + error.message() + u'\n' + messages::allRolledBack(), error.cause());
}

} // namespace vondal::rename
