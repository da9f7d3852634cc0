/*
 * Paints a gradient face with the edge on top of it, and signals each resize.
 */
#include "skin_panel.h"

#include "skin_data.h"
#include "skin_paint.h"

#include <QPainter>

namespace vondal::app {

SkinPanel::SkinPanel(const SkinData &skin, QWidget *parent) : QWidget(parent), skin_(skin)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(skin.font(12));
}

void SkinPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillVertical(painter, rect(), skin_.color("Panel", "Top"), skin_.color("Panel", "Bottom"));
    drawBevel(painter, rect(), skin_.color("Panel", "Light"), skin_.color("Panel", "Shadow"));
}

void SkinPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The widget already has its new size here, so receivers can arrange things by rect().
    emit resized();
}

} // namespace vondal::app
