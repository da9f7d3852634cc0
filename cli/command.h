// One of the command line's commands: the option that asks for it, the options that may go with
// it (all from the one option table, help_text.h), and its work. The command line picks one by
// its option (command_line.cpp), refusing any other option beside it before anything runs.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vondal::cli {

class Command {
  public:
    virtual ~Command() = default;
    // The option that asks for it; empty for the rename by --old and --new, which needs both.
    virtual QString option() const = 0;
    // The options it takes besides its own.
    virtual QStringList others() const = 0;
    // Takes an argument that is not an option (--history's count).
    virtual bool takesArgument() const { return false; }
    // Its work may be long and is stopped by Ctrl+C or SIGTERM, rolling back (rename/stop/signal_bridge.h);
    // one that only reads files ends as the signal says.
    virtual bool stoppable() const { return true; }
    // The exit code (exit_codes.h). `connections`: each --connection's value, in order.
    virtual int run(const QCommandLineParser &parser, const QStringList &connections) const = 0;
};

// Every command; the rename by --old and --new, asked for by no option, last.
const std::vector<std::unique_ptr<Command>> &commands();

} // namespace vondal::cli
