// The terminal the command line writes to, the platform's way.
#pragma once

#include <QString>

#include <cstdio>

namespace vondal::cli {

// Whether the stream is a terminal (a console on Windows): there progress redraws its line.
bool isTerminal(FILE *stream);
// Writes the text as its reader will see it: UTF-8 into a file or a pipe; onto a Windows console
// as the console's own characters, whatever its code page.
void writeToStream(FILE *stream, const QString &text);

} // namespace vondal::cli
