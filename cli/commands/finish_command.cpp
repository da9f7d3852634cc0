/*
 * Turns a recorded run back into a rename request. The journal is read once, the attempt is found
 * in it by id, planFinish answers with either a plan or a refusal text, and a plan is carried out
 * by renameInSections like any other set of pairs. A refusal ends the command before any request
 * is built.
 */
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
    // --connection is left out, so commandOf refuses it beside --finish: the databases come from
    // the recorded run.
    QStringList others() const override { return {QStringLiteral("dry-run")}; }
    QList<OptionHelp> ownOptions() const override
    {
        return {
            {{QStringLiteral("finish")},
             QStringLiteral(QT_TRANSLATE_NOOP("help", "執行")),
             QT_TRANSLATE_NOOP("help",
                               "完成一次更新：把更新期間或之後其他程式以原代號寫入的資料（--history 執行 的"
                               "「仍是原代號」）改為新代號，在它更新過的資料庫中、一個交易中（跨越多個資料庫的"
                               "更新，在所有這些資料庫中）。原代號又成為員工的代號、新代號已不屬於任何員工、"
                               "它沒有更新成功或已被撤回、之後又有更新動到它的代號，都會拒絕；可與 --dry-run 同用。")},
        };
    }
    const char *usage() const override { return QT_TRANSLATE_NOOP("help", "--finish 執行 [--dry-run]"); }
    bool renames() const override { return true; }
    int run(const QCommandLineParser &parser, const QStringList &) const override
    {
        const QList<rename::JournalRecord> records = readJournal();
        // The empty last argument gives no sections to narrow the search by, unlike --history,
        // which passes on its --connection values.
        const std::optional<QList<rename::JournalRecord>> attempt =
            attemptById(records, parser.value(QStringLiteral("finish")), {});
        if (!attempt)
            return kUsage;
        const std::variant<FinishPlan, QString> planned = planFinish(records, *attempt);
        if (const QString *refusal = std::get_if<QString>(&planned)) {
            writeText(stdout, printable(*refusal) + u'\n');
            return kRefused;
        }
        // Cannot throw: the variant holds a plan whenever get_if found no refusal above.
        const FinishPlan &plan = std::get<FinishPlan>(planned);
        PairsRequest request;
        request.pairs = plan.pairs;
        request.checks = rename::RenameRequest::Checks::Finish;
        request.dryRun = parser.isSet(QStringLiteral("dry-run"));
        // The id is taken from the plan because the typed value may be only its beginning, such as
        // 3f2a for a much longer id.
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
