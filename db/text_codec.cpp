/*
 * Maps a configured character set name to a converter name and runs text through the code_page
 * functions with it. The constructor is private, so a codec comes from forServerCharSet() and
 * carries a converter that codePageKnown() has accepted. encode() throws on text the converter
 * cannot take, while decode() leaves it to decodesCleanly() to tell whether the bytes fitted.
 */
#include "text_codec.h"

#include "code_page.h"
#include "db_error.h"

#include <QCoreApplication>
#include <QList>

namespace vondal::db {
namespace {

QByteArray converterFor(const QByteArray &serverCharSet)
{
    const QByteArray name = serverCharSet.trimmed().toUpper();
    if (name.isEmpty() || name == "NONE" || name == "BIG_5")
        return "windows-950";
    if (name == "UTF8" || name == "UNICODE_FSS")
        return "UTF-8";
    // WIN1252 becomes windows-1252: the three letters are cut and the number stays.
    if (name.startsWith("WIN"))
        return "windows-" + name.mid(3);
    // The prefix is eight characters long, so ISO8859_1 becomes ISO-8859-1.
    if (name.startsWith("ISO8859_"))
        return "ISO-8859-" + name.mid(8);
    // Other names pass through upper-cased; forServerCharSet() refuses those without a converter.
    return name;
}

QString describe(QStringView character)
{
    // toUcs4() joins a surrogate pair into one code point; short values are padded, so é shows as
    // U+00E9.
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(character.toString())
        .arg(QString::number(character.toString().toUcs4().value(0), 16).toUpper().rightJustified(4, u'0'));
}

} // namespace

TextCodec TextCodec::forServerCharSet(const QByteArray &serverCharSet)
{
    // Firebird refuses it for a connection ("cannot be used as a attachment character set"): said
    // here with the key to change.
    if (serverCharSet.trimmed().toUpper() == "OCTETS")
        throw DbError(QCoreApplication::translate(
            "db", "ServerCharSet=OCTETS 不能作為連線的字元集（Firebird 不接受），請改為 NONE、BIG_5 或 UTF8..!"));
    const QByteArray converter = converterFor(serverCharSet);
    if (!codePageKnown(converter))
        throw DbError(
            QCoreApplication::translate("db", "不支援的 ServerCharSet: '%1'").arg(QString::fromLatin1(serverCharSet)));
    return TextCodec(converter);
}

QByteArray TextCodec::encode(const QString &text) const
{
    bool failed = false;
    QByteArray bytes = encodeInCodePage(converter_, text, &failed);
    if (!failed)
        return bytes;
    // Find the first offending character to name it in the message.
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is tested as one character of two units, since half a pair alone is not
        // a character.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        (void)encodeInCodePage(converter_, QStringView(text).mid(i, width), &failed);
        if (failed)
            throw DbError(QCoreApplication::translate("db", "輸入含有 %1 字碼頁無法表示的字元 %2，資料未送出..!")
                              .arg(QString::fromLatin1(converter_), describe(QStringView(text).mid(i, width))));
        i += width;
    }
    // Reached when the text fails as a whole although no character fails by itself.
    throw DbError(QCoreApplication::translate("db", "輸入無法轉換為 %1 字碼頁，資料未送出..!")
                      .arg(QString::fromLatin1(converter_)));
}

QString TextCodec::decode(const QByteArray &bytes) const
{
    return decodeFromCodePage(converter_, bytes);
}

bool TextCodec::decodesCleanly(const QByteArray &bytes) const
{
    return decodesCleanlyInCodePage(converter_, bytes);
}

} // namespace vondal::db
