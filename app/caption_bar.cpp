/*
 * Draws a skinned caption with its buttons and turns mouse input on the bar into window moves and
 * a double-click signal. Buttons enter through addButton, placeButtons positions them then and
 * after each resize, and the title is painted in the room left between the two groups, so it
 * depends on their current geometry. Colours and scaled sizes come from one SkinData held by
 * reference, which must outlive the widgets.
 */
#include "caption_bar.h"

#include "skin_data.h"
#include "skin_paint.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace vondal::app {

CaptionButton::CaptionButton(const SkinData &skin, CaptionGlyph glyph, const QString &name, QWidget *parent)
    : QAbstractButton(parent), skin_(skin), glyph_(glyph)
{
    // A click here leaves the keyboard focus in the field the user was typing in.
    setFocusPolicy(Qt::NoFocus);
    // Hover makes Qt repaint when the pointer enters or leaves, which paintEvent needs because it
    // reads underMouse().
    setAttribute(Qt::WA_Hover);
    setGlyph(glyph, name);
}

void CaptionButton::setGlyph(CaptionGlyph glyph, const QString &name)
{
    glyph_ = glyph;
    setAccessibleName(name);
    setToolTip(name);
    update();
}

QSize CaptionButton::sizeHint() const
{
    return QSize(skin_.px(20), skin_.px(18));
}

void CaptionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres, so antialiasing does not
    // smear it and it stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Pressed is tested before hovered, since a pressed button normally has the pointer over it as
    // well.
    QColor face(255, 255, 255, isDown() ? 70 : underMouse() ? 45 : 18);
    if (glyph_ == CaptionGlyph::Close && (underMouse() || isDown()))
        face = isDown() ? QColor(0xa8, 0x27, 0x27) : QColor(0xd0, 0x3b, 0x3b);
    painter.setPen(QColor(255, 255, 255, 60));
    painter.setBrush(face);
    painter.drawRoundedRect(box, skin_.px(3), skin_.px(3));
    drawGlyph(painter, box);
}

void CaptionButton::drawGlyph(QPainter &painter, const QRectF &box) const
{
    const qreal s = skin_.scale();
    // The glyphs take their points from this 9-unit square, centred in the box, so they keep their
    // proportions at any scale.
    const QRectF g = QRectF(0, 0, 9 * s, 9 * s).translated(box.center() - QPointF(4.5 * s, 4.5 * s));
    painter.setPen(QPen(skin_.color("Frame", "CaptionText"), 1.4 * s, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    switch (glyph_) {
    case CaptionGlyph::SystemMenu: {
        // The program's mark: a card with a badge line, as on an employee's name tag.
        painter.drawRoundedRect(g.adjusted(-1 * s, 0, 1 * s, 0), 2 * s, 2 * s);
        painter.drawLine(QPointF(g.left() + 1.5 * s, g.bottom() - 2.5 * s),
                         QPointF(g.right() - 1.5 * s, g.bottom() - 2.5 * s));
        painter.drawEllipse(QPointF(g.center().x(), g.top() + 3 * s), 1.3 * s, 1.3 * s);
        break;
    }
    case CaptionGlyph::Minimize:
        painter.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom()));
        break;
    case CaptionGlyph::Maximize:
        painter.drawRect(g);
        break;
    case CaptionGlyph::Restore:
        // The front square is 6.5 units wide at the lower left; the polyline adds just the edges
        // of the back square that the front one leaves visible.
        painter.drawRect(g.adjusted(0, 2.5 * s, -2.5 * s, 0));
        painter.drawPolyline(QList<QPointF>{{g.left() + 2.5 * s, g.top() + 2.5 * s},
                                            {g.left() + 2.5 * s, g.top()},
                                            {g.right(), g.top()},
                                            {g.right(), g.bottom() - 2.5 * s},
                                            {g.right() - 2.5 * s, g.bottom() - 2.5 * s}});
        break;
    case CaptionGlyph::RollUp:
        painter.drawPolyline(QList<QPointF>{{g.left(), g.center().y() + 2 * s},
                                            {g.center().x(), g.center().y() - 2 * s},
                                            {g.right(), g.center().y() + 2 * s}});
        break;
    case CaptionGlyph::RollDown:
        painter.drawPolyline(QList<QPointF>{{g.left(), g.center().y() - 2 * s},
                                            {g.center().x(), g.center().y() + 2 * s},
                                            {g.right(), g.center().y() - 2 * s}});
        break;
    case CaptionGlyph::Close:
        painter.drawLine(g.topLeft(), g.bottomRight());
        painter.drawLine(g.topRight(), g.bottomLeft());
        break;
    }
}

CaptionBar::CaptionBar(const SkinData &skin, QWidget *parent) : QWidget(parent), skin_(skin)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(skin.font(14, true));
    // Qt no longer erases the background first, so paintEvent must cover the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CaptionButton *CaptionBar::addButton(CaptionGlyph glyph, const QString &name)
{
    // The bar owns the button as its parent; left_ and right_ merely refer to it.
    auto *button = new CaptionButton(skin_, glyph, name, this);
    (glyph == CaptionGlyph::SystemMenu ? left_ : right_).append(button);
    placeButtons();
    return button;
}

void CaptionBar::setActive(bool active)
{
    if (active_ != active) {
        active_ = active;
        update();
    }
}

QSize CaptionBar::sizeHint() const
{
    return QSize(skin_.px(200), skin_.metric("Frame", "CaptionHeight", 26));
}

QSize CaptionBar::minimumSizeHint() const
{
    const int buttons = static_cast<int>(left_.size() + right_.size());
    // The 22 units a button are its width of 20 and the gap of 2; the other 40 leave room for
    // margins and a little text. At scale 1, five buttons give 150.
    return QSize(buttons * skin_.px(22) + skin_.px(40), sizeHint().height());
}

void CaptionBar::placeButtons()
{
    const int gap = skin_.px(2), margin = skin_.px(4);
    const QSize size(skin_.px(20), skin_.px(18));
    const int top = (height() - size.height()) / 2;
    int x = margin;
    for (CaptionButton *button : left_) {
        button->setGeometry(QRect(QPoint(x, top), size));
        x += size.width() + gap;
    }
    x = width() - margin;
    // Placing from the right edge inwards makes the last button added the outermost. In a bar 200
    // wide at scale 1 with two buttons, the last starts at 176 and the first at 154. The index is
    // signed, so an empty list starts at -1 and skips the loop.
    for (qsizetype i = right_.size() - 1; i >= 0; --i) {
        x -= size.width();
        right_[i]->setGeometry(QRect(QPoint(x, top), size));
        x -= gap;
    }
}

void CaptionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void CaptionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillVertical(painter, rect(), skin_.color("Frame", active_ ? "CaptionTop" : "CaptionInactiveTop"),
                 skin_.color("Frame", active_ ? "CaptionBottom" : "CaptionInactiveBottom"));
    painter.setPen(QColor(255, 255, 255, 40));
    painter.drawLine(rect().topLeft(), rect().topRight());
    // QRect::right() is the last column inside the button: at scale 1 a single button at 4, 20
    // wide, gives 23, and the text starts at 31.
    const int left = left_.isEmpty() ? skin_.px(8) : left_.last()->geometry().right() + skin_.px(8);
    const int right = right_.isEmpty() ? width() - skin_.px(8) : right_.first()->geometry().left() - skin_.px(8);
    // In a narrow bar the two groups can meet; the width then stops at 0 instead of going
    // negative.
    const QRect textRect(left, 0, qMax(0, right - left), height());
    painter.setFont(font());
    painter.setPen(skin_.color("Frame", "CaptionText"));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, textRect.width()));
}

void CaptionBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !movable_)
        return;
    QWindow *handle = window()->windowHandle();
    // Once the window system takes over the move, dragging_ stays false and mouseMoveEvent does
    // nothing.
    if (handle && handle->startSystemMove())
        return;
    // No window manager to do it: move the window by hand.
    dragging_ = true;
    // The pointer's distance from the frame's corner stays constant during the drag. A press at
    // (130,110) with the frame at (100,100) stores (30,10); the pointer at (150,140) then puts the
    // frame at (120,130). frameGeometry() is used because move() positions the frame too.
    dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void CaptionBar::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_)
        window()->move(event->globalPosition().toPoint() - dragOffset_);
}

void CaptionBar::mouseReleaseEvent(QMouseEvent *)
{
    dragging_ = false;
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace vondal::app
