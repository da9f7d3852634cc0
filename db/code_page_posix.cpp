#include "code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vondal::db {

bool codePageKnown(const QByteArray &converter)
{
    return QStringEncoder(converter.constData()).isValid();
}

QByteArray encodeInCodePage(const QByteArray &converter, QStringView text, bool *failed)
{
    QStringEncoder encoder(converter.constData());
    QByteArray bytes = encoder.encode(text);
    *failed = encoder.hasError();
    return bytes;
}

QString decodeFromCodePage(const QByteArray &converter, const QByteArray &bytes)
{
    QStringDecoder decoder(converter.constData());
    return decoder.decode(bytes);
}

bool decodesCleanlyInCodePage(const QByteArray &converter, const QByteArray &bytes)
{
    // Stateless: a lead byte cut off at the end is an error too, not a character still to come.
    QStringDecoder decoder(converter.constData(), QStringDecoder::Flag::Stateless);
    (void)QString(decoder.decode(bytes));
    return !decoder.hasError();
}

} // namespace vondal::db
