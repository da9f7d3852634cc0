/*
 * Looks at the chosen sections one after another, opening channels to each database and collecting
 * one check result per section. Nothing is printed until the loop is over: checkReport then turns
 * the whole list into one text, and the exit code comes from a flag gathered along the way.
 * Stopping throws out of the loop and skips the report.
 */
#include "cli/check_report.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/sections.h"
#include "cli/terminal_output.h"
#include "cli/usage.h"
#include "commands.h"
#include "db/channels.h"
#include "rename/check/installation_check.h"
#include "rename/stop/run_stop.h"
#include "rename/stop/stop_request.h"

#include <QCoreApplication>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

// Each section's database looked at, changing nothing. 0: a rename can run in every one; 1: not.
class CheckCommand : public Command {
  public:
    QString option() const override { return QStringLiteral("check"); }
    QStringList others() const override { return {QStringLiteral("connection")}; }
    QList<OptionHelp> ownOptions() const override
    {
        return {
            {{QStringLiteral("check")},
             QString(),
             QT_TRANSLATE_NOOP("help", "不變更任何資料：檢查 --connection 給的每一節（預設：每一節）能否更新："
                                       "能否連上、伺服器與資料庫、EMPLOYEE、每輪的資料表數、未決的交易、字元集。")},
        };
    }
    const char *usage() const override { return QT_TRANSLATE_NOOP("help", "--check [--connection 名稱]..."); }
    int run(const QCommandLineParser &, const QStringList &connections) const override
    {
        // No --connection means every section; the list is still empty when there are no sections
        // at all.
        const QStringList names = connections.isEmpty() ? everySection() : connections;
        if (names.isEmpty()) {
            printUsage(noSectionText());
            return kRolledBack;
        }
        QList<rename::InstallationCheck> checks;
        bool renamable = true;
        try {
            for (const QString &name : names) {
                db::Channels channels(name);
                // Each section gets its own channels and its own stoppable run, so channels are
                // released before the next section is opened.
                rename::runStoppably({&channels.connection}, [&](const std::stop_token &) {
                    checks << rename::checkInstallation(name, channels);
                });
                // One database that fails settles the answer for good: true, false, true over
                // three sections leaves false and ends in kRolledBack. The loop still goes on, so
                // the report covers the later sections too.
                renamable &= checks.last().renamable();
            }
        } catch (const rename::Interrupted &) {
            writeText(stderr, Text::tr("已停止，檢查未完成..!") + u'\n');
            // Results already gathered are dropped here, and the exit code depends on which signal
            // stopped the run.
            return exitCodeFor(rename::Outcome::Interrupted, rename::stoppingSignal());
        }
        writeText(stdout, checkReport(checks, isTerminal(stdout)));
        return renamable ? kRenamed : kRolledBack;
    }
};

} // namespace

std::unique_ptr<Command> checkCommand()
{
    return std::make_unique<CheckCommand>();
}

} // namespace vondal::cli
