// The skin in effect: colours, fonts and metrics that every skinned control paints with. Values
// missing from the stored skin fall back to a plain look.
#pragma once

#include "db/ini_file.h"

#include <QColor>
#include <QFont>
#include <QObject>

namespace vondal::app {

class StoredSkin;

class SkinData : public QObject {
    Q_OBJECT
  public:
    explicit SkinData(const StoredSkin &stored, QObject *parent = nullptr);

    QColor color(const char *section, const char *key) const;
    int metric(const char *section, const char *key, int fallback) const;
    // Design pixels to device-independent pixels (1.0 at 96 dpi).
    qreal scale() const { return scale_; }
    int px(qreal designPixels) const { return qRound(designPixels * scale_); }
    // "Arial" at a designed pixel size; fontconfig supplies the Arial-compatible face and a CJK
    // fallback for the Chinese texts. Where no font answers to that name (Wine), its metric twin
    // Liberation Sans is named next: the face Windows substitutes otherwise is so tall that a
    // field's text is drawn outside it.
    QFont font(int designPixelSize, bool bold = false) const;

  private:
    db::IniFile ini_;
    qreal scale_ = 1.0;
};

} // namespace vondal::app
