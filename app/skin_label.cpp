/*
 * Paints the whole label itself instead of leaving it to QLabel: face colour first, raised edge
 * next, text last so that neither covers it, with the font and alignment the constructor has set.
 */
#include "skin_label.h"

#include "skin_data.h"
#include "skin_paint.h"

#include <QPainter>

namespace vondal::app {

SkinLabel::SkinLabel(const SkinData &skin, const QString &text, QWidget *parent) : QLabel(text, parent), skin_(skin)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(skin.font(14));
    setAlignment(Qt::AlignCenter);
}

void SkinLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin_.color("Label", "Face"));
    drawBevel(painter, rect(), skin_.color("Panel", "Light"), skin_.color("Panel", "Shadow"));
    painter.setPen(skin_.color("Label", "Text"));
    painter.setFont(font());
    painter.drawText(rect(), alignment(), text());
}

} // namespace vondal::app
