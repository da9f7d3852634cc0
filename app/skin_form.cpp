/*
 * Strips a window of its system frame, stacks the caption bar above the client, and from then on
 * steers the window through an event filter, so the window needs no special base class. Caption
 * buttons, the caption's double click and the system menu share the same slots, which change
 * rolledUp_ or maximized_ and then refresh the glyphs. Mouse events go through edgesAt; a press on
 * an edge starts either the system's own resize or one by hand, which lasts from press to release
 * in resizing_. The skin is held by reference and must outlive this object.
 */
#include "skin_form.h"

#include "caption_bar.h"
#include "skin_data.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace vondal::app {

SkinForm::SkinForm(QWidget *window, QWidget *client, const SkinData &skin, CaptionButtons buttons, bool sizeable)
    : QObject(window), window_(window), client_(client), skin_(skin), caption_(new CaptionBar(skin, window)),
      border_(skin.metric("Frame", "Border", 4)), sizeable_(sizeable)
{
    window->setWindowFlag(Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(border_, border_, border_, border_);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    // The stretch of 1 gives the client all the height that the fixed caption leaves.
    layout->addWidget(client, 1);
    caption_->setFixedHeight(caption_->sizeHint().height());

    if (buttons.systemMenu) {
        systemMenuButton_ = caption_->addButton(CaptionGlyph::SystemMenu, QStringLiteral("系統功能表"));
        connect(systemMenuButton_, &QAbstractButton::clicked, this, &SkinForm::showSystemMenu);
    }
    if (buttons.minimize)
        connect(caption_->addButton(CaptionGlyph::Minimize, QStringLiteral("最小化")), &QAbstractButton::clicked,
                window, &QWidget::showMinimized);
    // Without this button a double click on the caption does nothing here either, and the menu's
    // maximize entry stays disabled.
    if (buttons.maximize) {
        maximizeButton_ = caption_->addButton(CaptionGlyph::Maximize, QStringLiteral("最大化"));
        connect(maximizeButton_, &QAbstractButton::clicked, this, &SkinForm::toggleMaximize);
        connect(caption_, &CaptionBar::doubleClicked, this, &SkinForm::toggleMaximize);
    }
    if (buttons.rollUp) {
        rollUpButton_ = caption_->addButton(CaptionGlyph::RollUp, QStringLiteral("捲起"));
        connect(rollUpButton_, &QAbstractButton::clicked, this, &SkinForm::toggleRollUp);
    }
    if (buttons.close)
        connect(caption_->addButton(CaptionGlyph::Close, QStringLiteral("關閉")), &QAbstractButton::clicked, window,
                &QWidget::close);

    // Without tracking, moves arrive only while a button is held, and the resize cursor would not
    // appear on hovering.
    window->setMouseTracking(true);
    window->installEventFilter(this);
}

// The border counts on both sides: a caption 24 high within a border of 4 gives a height of 32,
// which is also the height of a rolled-up window.
QSize SkinForm::frameSize() const
{
    return QSize(caption_->minimumSizeHint().width() + 2 * border_, caption_->height() + 2 * border_);
}

// Run when the window is shown and when it changes screens, since the largest size follows the
// current screen. A window that is not sizeable keeps the limits it was given.
void SkinForm::updateLimits()
{
    if (!sizeable_)
        return;
    window_->setMinimumSize(frameSize());
    if (const QScreen *screen = window_->screen())
        window_->setMaximumSize(screen->availableGeometry().size());
}

// Both toggles call this after changing their flag, so glyphs and texts match the state. The
// buttons are tested because CaptionButtons may have left them out.
void SkinForm::setCaptionGlyphs()
{
    caption_->setMovable(!maximized_);
    if (maximizeButton_)
        maximizeButton_->setGlyph(maximized_ ? CaptionGlyph::Restore : CaptionGlyph::Maximize,
                                  maximized_ ? QStringLiteral("還原") : QStringLiteral("最大化"));
    if (rollUpButton_)
        rollUpButton_->setGlyph(rolledUp_ ? CaptionGlyph::RollDown : CaptionGlyph::RollUp,
                                rolledUp_ ? QStringLiteral("展開") : QStringLiteral("捲起"));
}

void SkinForm::toggleRollUp()
{
    rolledUp_ = !rolledUp_;
    if (rolledUp_) {
        // Only the height is remembered; unrolling keeps whatever width the window has by then.
        unrolledHeight_ = window_->height();
        client_->hide();
        window_->resize(window_->width(), frameSize().height());
    } else {
        client_->show();
        window_->resize(window_->width(), unrolledHeight_);
    }
    setCaptionGlyphs();
}

void SkinForm::toggleMaximize()
{
    // Unrolling first brings the client back and makes normalGeometry_ record the full height, not
    // that of the bare caption.
    if (rolledUp_)
        toggleRollUp();
    // Done by hand so it behaves the same with or without a window manager.
    if (!maximized_) {
        normalGeometry_ = window_->geometry();
        if (const QScreen *screen = window_->screen())
            window_->setGeometry(screen->availableGeometry());
    } else {
        window_->setGeometry(normalGeometry_);
    }
    maximized_ = !maximized_;
    setCaptionGlyphs();
}

void SkinForm::showSystemMenu()
{
    QMenu menu(window_);
    menu.setAccessibleName(QStringLiteral("系統功能表"));
    // Restore and maximize call the same toggle, so the enabled states must keep the two apart:
    // only the entry that fits maximized_ can be chosen.
    menu.addAction(QStringLiteral("還原"), this, &SkinForm::toggleMaximize)->setEnabled(maximized_);
    menu.addAction(QStringLiteral("最小化"), window_, &QWidget::showMinimized);
    menu.addAction(QStringLiteral("最大化"), this, &SkinForm::toggleMaximize)
        ->setEnabled(!maximized_ && maximizeButton_);
    if (rollUpButton_)
        menu.addAction(rolledUp_ ? QStringLiteral("展開") : QStringLiteral("捲起"), this, &SkinForm::toggleRollUp);
    menu.addSeparator();
    menu.addAction(QStringLiteral("關閉\tAlt+F4"), window_, &QWidget::close);
    // Without a system menu button the menu opens below the caption bar instead. exec returns once
    // the menu has closed, so a local menu lives long enough.
    const QWidget *anchor = systemMenuButton_ ? static_cast<QWidget *>(systemMenuButton_.data()) : caption_;
    menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// Near a corner two edges are set together. With a border of 4 and px(2) = 2 the grip is 6: in a
// window 300 wide, x from 0 to 5 is the left edge and x from 294 the right.
Qt::Edges SkinForm::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    if (!sizeable_ || maximized_)
        return edges;
    const int grip = border_ + skin_.px(2);
    if (pos.x() < grip)
        edges |= Qt::LeftEdge;
    if (pos.x() >= window_->width() - grip)
        edges |= Qt::RightEdge;
    if (pos.y() < grip)
        edges |= Qt::TopEdge;
    if (!rolledUp_ && pos.y() >= window_->height() - grip)
        edges |= Qt::BottomEdge;
    return edges;
}

void SkinForm::resizeByHand(const QPoint &globalPos)
{
    // Measured from the press, not from the last move, so movement beyond a limit does not add up
    // and the edge meets the pointer again on the way back.
    const QPoint delta = globalPos - resizeStart_;
    QRect g = resizeStartGeometry_;
    const QSize minimum = window_->minimumSize(), maximum = window_->maximumSize();
    // Moving the left edge leaves the right one fixed, so the width limits become limits on left.
    // QRect's right() is left + width - 1, hence the + 1: with right at 399 and a minimum width of
    // 200, left stops at 200. The top edge works the same way.
    if (resizing_ & Qt::LeftEdge)
        g.setLeft(qBound(g.right() - maximum.width() + 1, g.left() + delta.x(), g.right() - minimum.width() + 1));
    if (resizing_ & Qt::RightEdge)
        g.setWidth(qBound(minimum.width(), g.width() + delta.x(), maximum.width()));
    if (resizing_ & Qt::TopEdge)
        g.setTop(qBound(g.bottom() - maximum.height() + 1, g.top() + delta.y(), g.bottom() - minimum.height() + 1));
    if (resizing_ & Qt::BottomEdge)
        g.setHeight(qBound(minimum.height(), g.height() + delta.y(), maximum.height()));
    window_->setGeometry(g);
}

void SkinForm::paintBorder()
{
    QPainter painter(window_);
    const bool active = window_->isActiveWindow();
    const QColor frame = skin_.color("Frame", active ? "BorderColor" : "BorderInactiveColor");
    const QRect outer = window_->rect();
    // Fills the whole window, so the border strip around the children takes the caption's lower
    // colour.
    painter.fillRect(outer, skin_.color("Frame", active ? "CaptionBottom" : "CaptionInactiveBottom"));
    painter.setPen(frame);
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.setPen(QColor(255, 255, 255, 50));
    painter.drawRect(outer.adjusted(1, 1, -2, -2));
}

bool SkinForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        paintBorder();
        // Stops the event here, so the window's own paint handler cannot draw over the frame.
        // Child widgets get paint events of their own.
        return true;
    case QEvent::Show:
    case QEvent::ScreenChangeInternal:
        updateLimits();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        caption_->setActive(window_->isActiveWindow());
        window_->update();
        break;
    case QEvent::WindowTitleChange:
        caption_->update();
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::Edges edges = edgesAt(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || !edges)
            break;
        // If the system takes the resize over, resizing_ stays empty and the move handler below
        // does not resize as well.
        QWindow *handle = window_->windowHandle();
        if (handle && handle->startSystemResize(edges))
            return true;
        resizing_ = edges; // no window manager: resize by hand
        resizeStart_ = mouse->globalPosition().toPoint();
        resizeStartGeometry_ = window_->geometry();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (resizing_) {
            resizeByHand(mouse->globalPosition().toPoint());
            return true;
        }
        const Qt::Edges edges = edgesAt(mouse->position().toPoint());
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge),
                   vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        // On a corner, left and top both set (top left) or both unset (bottom right) call for the
        // falling diagonal; the other two corners take the rising one.
        if (!edges)
            window_->unsetCursor();
        else if (horizontal && vertical)
            window_->setCursor(((edges & Qt::LeftEdge) != 0) == ((edges & Qt::TopEdge) != 0) ? Qt::SizeFDiagCursor
                                                                                             : Qt::SizeBDiagCursor);
        else
            window_->setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (resizing_) {
            resizing_ = {};
            return true;
        }
        break;
    default:
        break;
    }
    // Events that were only observed go on to the window's own handlers.
    return false;
}

} // namespace vondal::app
