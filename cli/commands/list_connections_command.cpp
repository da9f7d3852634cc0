/*
 * Prints the name of each section on its own line of standard output and nothing else, so a script
 * can read the list directly.
 */
#include "cli/exit_codes.h"
#include "cli/sections.h"
#include "cli/terminal_output.h"
#include "commands.h"

namespace vondal::cli {
namespace {

// The sections' names, one a line, for the shell's completion.
class ListConnectionsCommand : public Command {
  public:
    QString option() const override { return QStringLiteral("list-connections"); }
    QStringList others() const override { return {}; }
    QList<OptionHelp> ownOptions() const override
    {
        return {
            {{QStringLiteral("list-connections")},
             QString(),
             QT_TRANSLATE_NOOP("help", "列出連線設定檔的各節名稱，每行一個（供命令列補全使用）。")},
        };
    }
    // Null, where the other commands return a line: code that prints usage() has to allow for it.
    const char *usage() const override { return nullptr; }
    bool stoppable() const override { return false; }
    int run(const QCommandLineParser &, const QStringList &) const override
    {
        // With no sections the loop prints nothing and the command still ends in kShown.
        for (const QString &section : everySection())
            writeText(stdout, section + u'\n');
        return kShown;
    }
};

} // namespace

std::unique_ptr<Command> listConnectionsCommand()
{
    return std::make_unique<ListConnectionsCommand>();
}

} // namespace vondal::cli
