// Our skin definition, compiled into the program as a zlib-compressed resource ("skin.ini") and
// read from memory; nothing is written to disk.
#pragma once

#include <QByteArray>
#include <QObject>

namespace vondal::app {

class StoredSkin : public QObject {
    Q_OBJECT
  public:
    explicit StoredSkin(QObject *parent = nullptr);
    const QByteArray &text() const { return text_; }

  private:
    QByteArray text_;
};

} // namespace vondal::app
