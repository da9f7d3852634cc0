/*
 * Draws gradient faces and one-pixel raised edges with a painter the caller has already opened,
 * and leaves that painter's state as it was.
 */
#include "skin_paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vondal::app {

// A radius of zero or less fills the plain rectangle; rounded corners need a path and
// antialiasing.
void fillVertical(QPainter &painter, const QRectF &rect, const QColor &top, const QColor &bottom, qreal radius)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    if (radius <= 0) {
        painter.fillRect(rect, gradient);
        return;
    }
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, gradient);
    painter.restore();
}

// The shadow is drawn second and so takes the two corners both colours share, top right and bottom
// left.
void drawBevel(QPainter &painter, const QRect &rect, const QColor &light, const QColor &shadow)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(light);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(shadow);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.restore();
}

} // namespace vondal::app
