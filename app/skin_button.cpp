/*
 * Turns mouse and key events into click() with press state of its own. mousePressed_ and
 * spacePressed_ record a press that counts; the move and release handlers act only on a recorded
 * one, and losing the focus clears both. takeFocusForPress decides whether a mouse press counts.
 * Painting reads the down, focus, hover and enabled states, so the handlers need only call
 * setDown.
 */
#include "skin_button.h"

#include "skin_data.h"
#include "skin_message.h"
#include "skin_paint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vondal::app {

SkinButton::SkinButton(const SkinData &skin, const QString &text, QWidget *parent)
    : QAbstractButton(parent), skin_(skin)
{
    setText(text);
    setFont(skin.font(14));
    setAutoRepeat(false);
    // Not ClickFocus: the press handler takes the focus itself, so it can see what the field's
    // exit check did with it.
    setFocusPolicy(Qt::TabFocus);
    // Has Qt repaint when the pointer enters or leaves, which the lighter hover colours in
    // paintEvent depend on.
    setAttribute(Qt::WA_Hover);
}

void SkinButton::setArrowGroup(const QList<SkinButton *> &group)
{
    group_.clear();
    for (SkinButton *button : group)
        group_.append(button);
}

QSize SkinButton::sizeHint() const
{
    return QSize(skin_.px(75), skin_.px(25));
}

bool SkinButton::takeFocusForPress()
{
    // With the focus already here no other field is left, so no exit check can run and the press
    // counts at once.
    if (window()->focusWidget() == this && hasFocus())
        return true;
    // setFocus runs the old field's exit check before it returns, so a dialog opened by that check
    // shows up as a higher count afterwards.
    const int dialogsBefore = modalDialogsShown();
    setFocus(Qt::MouseFocusReason);
    // After a dialog the window may not be active yet, so ask the window, not hasFocus().
    return window()->focusWidget() == this && modalDialogsShown() == dialogsBefore;
}

void SkinButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    mousePressed_ = takeFocusForPress();
    if (mousePressed_)
        setDown(true);
}

void SkinButton::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging off the button lifts it and dragging back presses it again; the press itself stays
    // recorded until the release.
    if (mousePressed_)
        setDown(rect().contains(event->position().toPoint()));
    event->accept();
}

void SkinButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !mousePressed_)
        return;
    // The press is cleared before click() runs its slots, which may open a dialog or move the
    // focus.
    mousePressed_ = false;
    const bool over = rect().contains(event->position().toPoint());
    setDown(false);
    if (over)
        click();
}

void SkinButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        click();
        return;
    case Qt::Key_Space:
        // A held Space sends repeated key-downs; only the first one starts the press.
        if (!event->isAutoRepeat()) {
            spacePressed_ = true;
            setDown(true);
        }
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveFocusInGroup(+1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveFocusInGroup(-1);
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void SkinButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        // False when the focus left after the key-down or Space went down elsewhere; then the
        // release does not click.
        if (spacePressed_) {
            spacePressed_ = false;
            setDown(false);
            click();
        }
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void SkinButton::focusOutEvent(QFocusEvent *event)
{
    spacePressed_ = false;
    mousePressed_ = false;
    setDown(false);
    QAbstractButton::focusOutEvent(event);
}

void SkinButton::moveFocusInGroup(int step)
{
    const qsizetype count = group_.size();
    const qsizetype here = group_.indexOf(QPointer<SkinButton>(this));
    if (count < 2 || here < 0)
        return;
    // Adding count keeps the remainder from going negative: of three buttons, Left on index 0
    // gives (0 - 1 + 3) % 3 = 2, and Right on index 2 gives 6 % 3 = 0.
    SkinButton *next = group_.at((here + step + count) % count);
    // Null if that button has been destroyed; the focus then stays where it is.
    if (next)
        next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void SkinButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the one-wide outline fills whole pixels: a width of 75
    // gives edges at 0.5 and 74.5, and the pen covers 0 to 75.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = skin_.px(4);
    const bool down = isDown();
    QColor top = skin_.color("Button", down ? "PressedTop" : "Top");
    QColor bottom = skin_.color("Button", down ? "PressedBottom" : "Bottom");
    if (!down && underMouse() && isEnabled()) {
        top = top.lighter(104);
        bottom = bottom.lighter(106);
    }
    fillVertical(painter, face, top, bottom, radius);
    QPainterPath outline;
    outline.addRoundedRect(face, radius, radius);
    painter.setPen(QPen(hasFocus() ? skin_.color("Button", "Focus") : skin_.color("Button", "Border"), 1));
    painter.drawPath(outline);
    if (hasFocus()) {
        QColor ring = skin_.color("Button", "Focus");
        ring.setAlpha(90);
        painter.setPen(QPen(ring, 1));
        painter.drawRoundedRect(face.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
    }
    painter.setPen(skin_.color("Button", isEnabled() ? "Text" : "DisabledText"));
    painter.setFont(font());
    const QRect textRect = down ? rect().translated(1, 1) : rect();
    painter.drawText(textRect, Qt::AlignCenter, text());
}

} // namespace vondal::app
