/*
 * Converts text to and from a named code page, trying Qt's converter first and falling back to the
 * Windows API for names Qt does not handle. Each conversion repeats that choice from the name, so
 * no state passes between calls. A name neither side knows ends up on the system's ANSI page, so
 * codePageKnown has to be asked first.
 */
#include "code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <windows.h>

#include <optional>

namespace vondal::db {
namespace {

// Windows' number for a code page Qt names, for those Qt does not convert itself.
std::optional<UINT> windowsCodePage(const QByteArray &converter)
{
    // Stays false for an unknown prefix or a suffix that is not a number, and then page is not
    // looked at: "windows-950" gives 950, "ISO-8859-2" gives 28590 + 2 = 28592.
    bool number = false;
    UINT page = 0;
    if (converter.startsWith("windows-"))
        page = converter.mid(8).toUInt(&number);
    else if (converter.startsWith("ISO-8859-"))
        page = 28590 + converter.mid(9).toUInt(&number);
    if (!number || !IsValidCodePage(page))
        return std::nullopt;
    return page;
}

// Qt's own converters (Unicode's and Latin-1) as they are; the others through Windows.
bool qtConverts(const QByteArray &converter)
{
    return QStringConverter::encodingForName(converter.constData()).has_value();
}

} // namespace

bool codePageKnown(const QByteArray &converter)
{
    return qtConverts(converter) || windowsCodePage(converter).has_value();
}

QByteArray encodeInCodePage(const QByteArray &converter, QStringView text, bool *failed)
{
    if (qtConverts(converter)) {
        QStringEncoder encoder(converter.constData());
        QByteArray bytes = encoder.encode(text);
        *failed = encoder.hasError();
        return bytes;
    }
    *failed = false;
    // Windows returns 0 for a zero length, which the size test below would report as a failure.
    if (text.isEmpty())
        return {};
    const UINT page = windowsCodePage(converter).value_or(CP_ACP);
    // wchar_t is 16 bits on Windows, so the UTF-16 units pass unchanged and length counts units,
    // not characters.
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = static_cast<int>(text.size());
    // No best fit: a character the code page lacks is a failure, never a look-alike.
    BOOL defaulted = FALSE;
    // The first call only measures; the second fills a buffer of exactly that size.
    const int size = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &defaulted);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr, &defaulted);
    *failed = size == 0 || defaulted;
    return bytes;
}

QString decodeFromCodePage(const QByteArray &converter, const QByteArray &bytes)
{
    if (qtConverts(converter)) {
        QStringDecoder decoder(converter.constData());
        return decoder.decode(bytes);
    }
    if (bytes.isEmpty())
        return {};
    const UINT page = windowsCodePage(converter).value_or(CP_ACP);
    const int length = static_cast<int>(bytes.size());
    // Without MB_ERR_INVALID_CHARS, invalid bytes do not fail the call.
    const int size = MultiByteToWideChar(page, 0, bytes.constData(), length, nullptr, 0);
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(page, 0, bytes.constData(), length, reinterpret_cast<wchar_t *>(text.data()), size);
    return text;
}

bool decodesCleanlyInCodePage(const QByteArray &converter, const QByteArray &bytes)
{
    if (qtConverts(converter)) {
        QStringDecoder decoder(converter.constData(), QStringDecoder::Flag::Stateless);
        (void)QString(decoder.decode(bytes));
        return !decoder.hasError();
    }
    // Answered here because Windows returns 0 for no bytes, which would read as invalid.
    if (bytes.isEmpty())
        return true;
    const UINT page = windowsCodePage(converter).value_or(CP_ACP);
    return MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.constData(), static_cast<int>(bytes.size()), nullptr,
                               0) > 0;
}

} // namespace vondal::db
