#include "cli/console_reporter.h"
#include "cli/exit_codes.h"
#include "cli/journal_damage.h"
#include "cli/sections.h"
#include "cli/usage.h"
#include "commands.h"
#include "db/section_problem.h"
#include "rename/chain/chain_members.h"
#include "rename/chain/chain_recovery.h"
#include "rename/journal/recorded_rename.h"
#include "rename/run/run_description.h"
#include "rename/stop/run_stop.h"
#include "rename/stop/stop_request.h"

#include <QCoreApplication>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

QString recoveryLine(const rename::RecoveryStep &step)
{
    using Action = rename::RecoveryStep::Action;
    if (step.action == Action::Unreachable)
        return Text::tr("%1：無法查看：%2").arg(step.database, step.reason);
    const QString what = step.action == Action::Committed ? (step.dryRun ? Text::tr("將提交") : Text::tr("已提交"))
                         : step.action == Action::RolledBack ? (step.dryRun ? Text::tr("將撤銷") : Text::tr("已撤銷"))
                                                             : Text::tr("仍未決");
    return Text::tr("%1：交易 %2 %3：%4（%5）")
        .arg(step.database)
        .arg(step.transaction)
        .arg(what, step.reason, rename::printableDescription(step.description));
}

// Resolves what earlier runs left in limbo in the selected databases; each step is printed and
// recorded as it happens. 0: nothing is left in limbo; 4: something is; 1: a database could not be
// looked at (and nothing that was looked at is left).
class RecoverCommand : public Command {
  public:
    QString option() const override { return QStringLiteral("recover"); }
    QStringList others() const override { return {QStringLiteral("connection"), QStringLiteral("dry-run")}; }
    QList<OptionHelp> ownOptions() const override
    {
        return {
            {{QStringLiteral("recover")},
             QString(),
             QT_TRANSLATE_NOOP("help", "處理中斷的跨資料庫更新留下的未決交易，在 --connection 給的資料庫中"
                                       "（預設：每一節）；與 --dry-run 同用時只說明會怎麼做。")},
        };
    }
    const char *usage() const override
    {
        return QT_TRANSLATE_NOOP("help", "--recover [--connection 名稱]... [--dry-run]");
    }
    int run(const QCommandLineParser &parser, const QStringList &connections) const override
    {
        const QStringList names = connections.isEmpty() ? everySection() : connections;
        if (names.isEmpty()) {
            printUsage(noSectionText());
            return kRolledBack;
        }
        return recover(names, parser.isSet(QStringLiteral("dry-run")));
    }

  private:
    static int recover(const QStringList &names, bool dryRun)
    {
        ConsoleReporter console;
        bool left = false, unreachable = false;
        QStringList usable;
        for (const QString &name : names) {
            if (const std::optional<QString> problem = db::sectionProblem(name)) {
                console.say(
                    recoveryLine({name, 0, {}, {}, rename::RecoveryStep::Action::Unreachable, dryRun, *problem}));
                unreachable = true;
            } else {
                usable << name;
            }
        }
        rename::ChainMembers chain(usable);
        rename::RecoveryRecorder recorder;
        QList<rename::RecoveryStep> steps;
        try {
            rename::runStoppably(chain.connections(), [&](const std::stop_token &stop) {
                steps = rename::recoverChain(chain.members, dryRun, [&](const rename::RecoveryStep &step) {
                    using Action = rename::RecoveryStep::Action;
                    // A database a stop cut off is not out of reach; what was resolved is said and
                    // recorded before the stop ends the recovery.
                    if (step.action == Action::Unreachable)
                        rename::throwIfStopped(stop);
                    // A dry run that would resolve anything leaves it in limbo until it is run for real.
                    left |= step.action == Action::LeftInLimbo || (step.dryRun && step.action != Action::Unreachable);
                    unreachable |= step.action == Action::Unreachable;
                    console.say(recoveryLine(step));
                    recorder.record(step);
                    rename::throwIfStopped(stop);
                });
            });
        } catch (const rename::Interrupted &) {
            tellDamagedJournalLines(recorder.damagedJournalLines());
            console.say(Text::tr("已停止：之後的未決交易未處理..!"));
            return exitCodeFor(rename::Outcome::Interrupted, rename::stoppingSignal());
        }
        tellDamagedJournalLines(recorder.damagedJournalLines());
        if (steps.isEmpty() && !unreachable)
            console.say(Text::tr("沒有未決的交易..!"));
        return left ? kLeftInLimbo : unreachable ? kRolledBack : kRenamed;
    }
};

} // namespace

std::unique_ptr<Command> recoverCommand()
{
    return std::make_unique<RecoverCommand>();
}

} // namespace vondal::cli
