/*
 * Parses the stored skin's text once, at construction, and answers the controls' colour and size
 * queries from it.
 */
#include "skin_data.h"

#include "stored_skin.h"

#include <QGuiApplication>
#include <QScreen>

namespace vondal::app {

SkinData::SkinData(const StoredSkin &stored, QObject *parent) : QObject(parent), ini_(db::IniFile::parse(stored.text()))
{
    // 144 dpi gives 1.5; below 96 dpi, or with no screen, the scale stays 1.0.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        scale_ = qMax<qreal>(1.0, screen->logicalDotsPerInchY() / 96.0);
}

QColor SkinData::color(const char *section, const char *key) const
{
    const auto value = ini_.value(section, key);
    // A missing entry and an unreadable one both end as light grey.
    const QColor color = value ? QColor::fromString(QLatin1StringView(*value)) : QColor();
    return color.isValid() ? color : QColor(Qt::lightGray);
}

int SkinData::metric(const char *section, const char *key, int fallback) const
{
    const auto value = ini_.value(section, key);
    bool ok = false;
    const int number = value ? value->toInt(&ok) : 0;
    // The fallback is in design pixels too. A stored 0 counts as a value and does not bring in the
    // fallback.
    return ok ? px(number) : px(fallback);
}

QFont SkinData::font(int designPixelSize, bool bold) const
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(px(designPixelSize));
    font.setBold(bold);
    return font;
}

} // namespace vondal::app
