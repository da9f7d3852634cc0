/*
 * Turns a recorded run back into a rename in the opposite direction for the --undo option. The run
 * is looked up in the journal and handed to planUndo, which gives either a plan or a reason to
 * refuse. The plan's pairs and sections, with the user's flags, then go to renameInSections, whose
 * result becomes the exit code. A refusal or the trigger notes are printed before any of that
 * renaming starts.
 */
#include "cli/exit_codes.h"
#include "cli/history_table.h"
#include "cli/journal_attempts.h"
#include "cli/journal_damage.h"
#include "cli/rename_runs.h"
#include "cli/terminal_output.h"
#include "commands.h"

namespace vondal::cli {
namespace {

// Takes a run back: its pairs reversed, in its databases, through the rename's own runners.
class UndoCommand : public Command {
  public:
    QString option() const override { return QStringLiteral("undo"); }
    QStringList others() const override { return {QStringLiteral("dry-run"), QStringLiteral("merge")}; }
    QList<OptionHelp> ownOptions() const override
    {
        return {
            {{QStringLiteral("undo")},
             QStringLiteral(QT_TRANSLATE_NOOP("help", "執行")),
             QT_TRANSLATE_NOOP("help", "撤回一次更新（--history 的「執行」一欄，或它的開頭）：在它更新過的資料庫中，"
                                       "以同樣的檢查把每組代號改回來。之後又有更新動到它的代號、它沒有更新成功、"
                                       "它本身是撤回，都會拒絕。先說明觸發程序寫入而不會還原的資料，"
                                       "以及之後才使用新代號、也會一併改回的筆數；可與 --dry-run 同用。")},
        };
    }
    const char *usage() const override { return QT_TRANSLATE_NOOP("help", "--undo 執行 [--dry-run] [--merge]"); }
    bool renames() const override { return true; }
    int run(const QCommandLineParser &parser, const QStringList &) const override
    {
        const QList<rename::JournalRecord> records = readJournal();
        const std::optional<QList<rename::JournalRecord>> attempt =
            attemptById(records, parser.value(QStringLiteral("undo")), {});
        // An id that yields no attempt counts as a usage error (64), not as a refusal (2), and
        // ends the command before a plan is made.
        if (!attempt)
            return kUsage;
        const std::variant<UndoPlan, QString> planned = planUndo(records, *attempt);
        if (const QString *refusal = std::get_if<QString>(&planned)) {
            writeText(stdout, printable(*refusal) + u'\n');
            return kRefused;
        }
        const UndoPlan &plan = std::get<UndoPlan>(planned);
        for (const QString &line : triggerLines(plan))
            writeText(stdout, printable(line) + u'\n');
        PairsRequest request;
        request.pairs = plan.pairs;
        // The plan's own pair count picks the checks: one pair runs under OnePair, a plan of three
        // under Batch.
        request.checks =
            plan.pairs.size() > 1 ? rename::RenameRequest::Checks::Batch : rename::RenameRequest::Checks::OnePair;
        request.dryRun = parser.isSet(QStringLiteral("dry-run"));
        request.merge = parser.isSet(QStringLiteral("merge"));
        // The request only points at the plan, which lives inside `planned` on this frame, so
        // `planned` must stay alive and unchanged until renameInSections returns.
        request.undo = &plan;
        return renameInSections(request, plan.sections);
    }
};

} // namespace

std::unique_ptr<Command> undoCommand()
{
    return std::make_unique<UndoCommand>();
}

} // namespace vondal::cli
