// Small drawing helpers shared by the skinned controls.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace vondal::app {

void fillVertical(QPainter &painter, const QRectF &rect, const QColor &top, const QColor &bottom, qreal radius = 0);
// A one-pixel raised edge: light on the top and left, shadow on the bottom and right.
void drawBevel(QPainter &painter, const QRect &rect, const QColor &light, const QColor &shadow);

} // namespace vondal::app
