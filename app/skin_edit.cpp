#include "skin_edit.h"

#include "skin_data.h"

#include <QKeyEvent>
#include <QPainter>

#include <limits>
#include <utility>

namespace vondal::app {
namespace {

bool isDiscardedKey(const QKeyEvent *event)
{
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

SkinEdit::SkinEdit(const SkinData &skin, QWidget *parent) : QLineEdit(parent), skin_(skin)
{
    setFont(skin.font(14));
    setFrame(false);
    setTextMargins(skin.px(3), 0, skin.px(3), 0);
    setFocusPolicy(Qt::StrongFocus);
    setMaxLength(std::numeric_limits<int>::max());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, skin.color("Edit", "Face"));
    palette.setColor(QPalette::Text, skin.color("Edit", "Text"));
    palette.setColor(QPalette::Highlight, skin.color("Edit", "Selection"));
    palette.setColor(QPalette::HighlightedText, skin.color("Edit", "SelectionText"));
    setPalette(palette);
}

bool SkinEdit::event(QEvent *event)
{
    // Claim Enter and Escape before the window's shortcuts can see them.
    if (event->type() == QEvent::ShortcutOverride && isDiscardedKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void SkinEdit::keyPressEvent(QKeyEvent *event)
{
    if (isDiscardedKey(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SkinEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    selectAll();
    focusedByPress_ = event->reason() == Qt::MouseFocusReason;
    update();
}

void SkinEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // The press that gave the focus placed the cursor; a drag that chose part of the text stands.
    if (std::exchange(focusedByPress_, false) && !hasSelectedText())
        selectAll();
}

void SkinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    update();
    // A dialog opening, a popup menu or another application taking the focus is not leaving
    // the field for another control.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    emit exited();
}

void SkinEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    const bool focused = hasFocus();
    painter.setPen(focused ? skin_.color("Edit", "FocusBorder") : skin_.color("Edit", "Border"));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (focused) {
        QColor glow = skin_.color("Edit", "FocusBorder");
        glow.setAlpha(70);
        painter.setPen(glow);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

} // namespace vondal::app
