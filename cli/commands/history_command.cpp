#include "cli/exit_codes.h"
#include "cli/history_table.h"
#include "cli/journal_attempts.h"
#include "cli/journal_damage.h"
#include "cli/run_report.h"
#include "cli/terminal_output.h"
#include "cli/usage.h"
#include "commands.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <optional>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

// What --history is asked for: the last `count` attempts, or the attempt whose id begins with `run`.
struct HistoryRequest {
    int count = 20;
    QString run;
};

// A count is a number of up to six digits; a run is given by its id, as the table shows it, or the
// id's beginning.
std::optional<HistoryRequest> historyRequest(const QCommandLineParser &parser)
{
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty())
        return HistoryRequest{};
    static const QRegularExpression count(QStringLiteral("^[0-9]{1,6}$"));
    static const QRegularExpression run(QStringLiteral("^[0-9A-Fa-f-]+$"));
    const QString argument = arguments.first();
    if (arguments.size() == 1 && count.match(argument).hasMatch() && argument.toInt() > 0)
        return HistoryRequest{argument.toInt(), {}};
    if (arguments.size() == 1 && !count.match(argument).hasMatch() && run.match(argument).hasMatch())
        return HistoryRequest{0, argument};
    printUsage(Text::tr("--history 只接受一個正整數，或一次執行的代號..!"));
    return std::nullopt;
}

// The journal's last attempts as a table, of the given sections only when there are any.
int printHistory(int count, const QStringList &sections)
{
    rename::JournalFromEnd journal;
    writeText(stdout, historyTable(recentHistoryLines(journal, count, ofSections(sections))));
    tellDamagedJournalLines(journal.damagedLines());
    return kShown;
}

// One attempt whole, by its id or the id's beginning.
int printRun(const QString &prefix, const QStringList &sections)
{
    const std::optional<QList<rename::JournalRecord>> attempt = attemptById(readJournal(), prefix, sections);
    if (!attempt)
        return kUsage;
    writeText(stdout, runReport(*attempt));
    return kShown;
}

class HistoryCommand : public Command {
  public:
    QString option() const override { return QStringLiteral("history"); }
    QStringList others() const override { return {QStringLiteral("connection")}; }
    QList<OptionHelp> ownOptions() const override
    {
        return {
            {{QStringLiteral("history")},
             QString(),
             QT_TRANSLATE_NOOP(
                 "help", "列出紀錄中最後 N 次更新（預設 20）：EmpCode --history [N]。"
                         "給一次執行的代號（表中「執行」一欄，或它的開頭；只有數字時至少七位）時，"
                         "完整列出那一次：代號、資料庫、每次結果、每個資料表與欄位的筆數、觸發程序與略過的原因。")},
        };
    }
    const char *usage() const override
    {
        return QT_TRANSLATE_NOOP("help", "--history [N | 執行] [--connection 名稱]...");
    }
    bool takesArgument() const override { return true; }
    bool stoppable() const override { return false; }
    int run(const QCommandLineParser &parser, const QStringList &connections) const override
    {
        const std::optional<HistoryRequest> request = historyRequest(parser);
        if (!request)
            return kUsage;
        return request->run.isEmpty() ? printHistory(request->count, connections) : printRun(request->run, connections);
    }
};

} // namespace

std::unique_ptr<Command> historyCommand()
{
    return std::make_unique<HistoryCommand>();
}

} // namespace vondal::cli
