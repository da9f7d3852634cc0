/*
 * Writes the name of each section to stdout and nothing else, so a script can take every line as a
 * name; with no sections it prints nothing and still returns kShown.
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
    // With false here, runCommand calls run without setting up StopOnSignals.
    bool stoppable() const override { return false; }
    int run(const QCommandLineParser &, const QStringList &) const override
    {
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
