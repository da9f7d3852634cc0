// Text in a code page other than Unicode's, converted the platform's way: through Qt's converters
// (ICU) on Linux, through Windows' own code pages on Windows, where Qt without ICU converts none
// but Unicode's and Latin-1. Converters are named as Qt names them ("windows-950", "UTF-8").
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vondal::db {

bool codePageKnown(const QByteArray &converter);
// Sets *failed when a character has no bytes in the code page; nothing is ever replaced silently.
QByteArray encodeInCodePage(const QByteArray &converter, QStringView text, bool *failed);
// Bytes that are not text in the code page come out as U+FFFD.
QString decodeFromCodePage(const QByteArray &converter, const QByteArray &bytes);
// Whether the bytes are text in the code page, a lead byte cut off at the end included.
bool decodesCleanlyInCodePage(const QByteArray &converter, const QByteArray &bytes);

} // namespace vondal::db
