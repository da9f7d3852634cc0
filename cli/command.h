// One of the command line's commands: the option that asks for it, the options that may go with
// it, what --help and the manual page say of it (its own options and its usage line), and its
// work. The command line picks one by its option (command_line.cpp), refusing any other option
// beside it before anything runs; help_text.cpp writes --help and the manual page from the
// commands.
#pragma once

#include "option_help.h"

#include <QCommandLineParser>
#include <QList>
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
    // Its own options as --help shows them: its option first (the rename's: --old and --new).
    virtual QList<OptionHelp> ownOptions() const = 0;
    // Its usage line after the program's name, in the help's words (context "help").
    virtual const char *usage() const = 0;
    // It renames (or counts what it would rename): --dry-run and --merge are for such commands.
    virtual bool renames() const { return false; }
    // Takes an argument that is not an option (--history's count).
    virtual bool takesArgument() const { return false; }
    // Its work may be long and is stopped by Ctrl+C or SIGTERM, rolling back (program/signal_bridge.h);
    // one that only reads files ends as the signal says.
    virtual bool stoppable() const { return true; }
    // The exit code (exit_codes.h). `connections`: each --connection's value, in order.
    virtual int run(const QCommandLineParser &parser, const QStringList &connections) const = 0;
};

// Every command, in the order --help lists them after the rename by --old and --new, which,
// asked for by no option, comes last.
const std::vector<std::unique_ptr<Command>> &commands();

} // namespace vondal::cli
