#include "cli/exit_codes.h"
#include "cli/finish_plan.h"
#include "cli/history_table.h"
#include "cli/journal_attempts.h"
#include "cli/journal_damage.h"
#include "cli/rename_runs.h"
#include "cli/terminal_output.h"
#include "commands.h"

namespace vondal::cli {
namespace {

// Moves the rows a run left behind to its new codes: its pairs again, in its database.
class FinishCommand : public Command {
  public:
    QString option() const override { return QStringLiteral("finish"); }
    QStringList others() const override { return {QStringLiteral("dry-run")}; }
    int run(const QCommandLineParser &parser, const QStringList &) const override
    {
        const QList<rename::JournalRecord> records = readJournal();
        const std::optional<QList<rename::JournalRecord>> attempt =
            attemptById(records, parser.value(QStringLiteral("finish")), {});
        if (!attempt)
            return kUsage;
        const std::variant<FinishPlan, QString> planned = planFinish(records, *attempt);
        if (const QString *refusal = std::get_if<QString>(&planned)) {
            writeText(stdout, printable(*refusal) + u'\n');
            return kRefused;
        }
        const FinishPlan &plan = std::get<FinishPlan>(planned);
        PairsRequest request;
        request.pairs = plan.pairs;
        request.checks = rename::RenameRequest::Checks::Finish;
        request.dryRun = parser.isSet(QStringLiteral("dry-run"));
        request.finishes = plan.id;
        return renameInSections(request, plan.sections);
    }
};

} // namespace

std::unique_ptr<Command> finishCommand()
{
    return std::make_unique<FinishCommand>();
}

} // namespace vondal::cli
