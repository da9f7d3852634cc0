/*
 * Recognises a terminal through isatty and writes text to streams as UTF-8.
 */
#include "console.h"

#include <unistd.h>

namespace vondal::cli {

bool isTerminal(FILE *stream)
{
    return isatty(fileno(stream)) == 1;
}

void writeToStream(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

} // namespace vondal::cli
