// Converts between the program's text and the bytes the database stores. Without a connection
// character set the database hands bytes over unconverted and they are code page 950 (Big5).
#pragma once

#include <QByteArray>
#include <QString>

namespace vondal::db {

class TextCodec {
  public:
    // serverCharSet: the connection's character set as Firebird names it; empty for none.
    // Raises DbError when no converter exists for it.
    static TextCodec forServerCharSet(const QByteArray &serverCharSet);

    // Raises DbError when the text holds a character the code page cannot represent, so nothing
    // is ever sent with a character silently replaced.
    QByteArray encode(const QString &text) const;
    QString decode(const QByteArray &bytes) const;
    // Whether the bytes are text in this code page (decode() puts U+FFFD where they are not).
    bool decodesCleanly(const QByteArray &bytes) const;
    // The Qt converter's name, such as "windows-950".
    const QByteArray &converter() const { return converter_; }

  private:
    explicit TextCodec(QByteArray converter) : converter_(std::move(converter)) {}
    QByteArray converter_;
};

} // namespace vondal::db
