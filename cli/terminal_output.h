// What the command line writes to a terminal. The texts name the program EmpCode, as the window's
// executable is called; run as the headless `empcode`, they name that instead, so a hint such as
// "EmpCode --recover" is a command that exists where it is read.
#pragma once

#include <QString>

#include <cstdio>

namespace vondal::cli {

// "empcode" when the program runs under that name, else "EmpCode".
QString commandName();
// Writes the text, with the program named as it was run, and flushes the stream.
void writeText(FILE *stream, const QString &text);

} // namespace vondal::cli
