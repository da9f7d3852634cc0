// The command line's commands, one each (see command.h).
#pragma once

#include "cli/command.h"

namespace vondal::cli {

std::unique_ptr<Command> listConnectionsCommand(); // --list-connections
std::unique_ptr<Command> checkCommand();           // --check
std::unique_ptr<Command> historyCommand();         // --history [N | RUN]
std::unique_ptr<Command> recoverCommand();         // --recover
std::unique_ptr<Command> undoCommand();            // --undo RUN
std::unique_ptr<Command> finishCommand();          // --finish RUN
std::unique_ptr<Command> batchCommand();           // --batch FILE
std::unique_ptr<Command> renameCommand();          // --old CODE --new CODE

} // namespace vondal::cli
