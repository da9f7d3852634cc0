/*
 * Builds the skinned message dialogs and runs them modally. messageDlg and askYesNo construct a
 * SkinMessageDialog on the stack and pass it to execMessageDialog, which shows it, waits for it to
 * close and activates the owner again. The operator's answer stays in the dialog's result(), while
 * the return value of execMessageDialog tells only whether the dialog was run. Once a stop is
 * requested no further dialog opens, and a question then counts as not answered with Yes.
 */
#include "skin_message.h"

#include "rename/stop/stop_request.h"
#include "skin_button.h"
#include "skin_data.h"
#include "skin_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace vondal::app {
namespace {

// Goes up before a dialog opens and never comes down, so a caller notices a dialog by comparing
// two readings, not by testing for zero.
int modalDialogsShownSoFar = 0;

QString captionFor(MessageDlgType type)
{
    switch (type) {
    case MessageDlgType::Warning:
        return QStringLiteral("Warning");
    case MessageDlgType::Error:
        return QStringLiteral("Error");
    case MessageDlgType::Confirmation:
        return QStringLiteral("Confirm");
    case MessageDlgType::Information:
        break;
    }
    // Information leaves the switch to reach this return, which also gives a caption to a value
    // outside the enumeration.
    return QStringLiteral("Information");
}

QStyle::StandardPixmap iconFor(MessageDlgType type)
{
    switch (type) {
    case MessageDlgType::Warning:
        return QStyle::SP_MessageBoxWarning;
    case MessageDlgType::Error:
        return QStyle::SP_MessageBoxCritical;
    case MessageDlgType::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    case MessageDlgType::Information:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

SkinMessageDialog::SkinMessageDialog(const SkinData &skin, const QString &caption, const QString &text,
                                     MessageDlgType type, QWidget *parent)
    : QDialog(parent), text_(text), question_(type == MessageDlgType::Confirmation)
{
    setObjectName(QStringLiteral("SkinMessageDialog"));
    setWindowTitle(caption);
    setAccessibleName(caption);
    setAccessibleDescription(text);
    setModal(true);
    // messageDlg and askYesNo keep the dialog on the stack, and askYesNo reads result() after it
    // has closed, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *client = new QWidget(this);
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, skin.color("Dialog", "Face"));
    client->setPalette(palette);

    auto *icon = new QLabel(client);
    icon->setObjectName(QStringLiteral("icon"));
    const int iconSize = skin.px(32);
    icon->setPixmap(style()->standardIcon(iconFor(type), nullptr, this).pixmap(iconSize, iconSize));
    icon->setAccessibleName(captionFor(type));
    auto *label = new QLabel(text, client);
    label->setObjectName(QStringLiteral("text"));
    label->setFont(skin.font(14));
    // Angle brackets in a message appear as typed; with automatic detection they could turn it
    // into rich text.
    label->setTextFormat(Qt::PlainText);
    // A text of 60 UTF-16 units is not wrapped; from 61 on it wraps within the maximum width set
    // below.
    label->setWordWrap(text.size() > 60);
    label->setMaximumWidth(skin.px(520));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(skin.px(12));
    // Buttons are wired straight to accept() or reject(), so a click closes the dialog and leaves
    // the answer in result().
    const auto addButton = [&](const QString &caption, void (QDialog::*answer)()) {
        auto *button = new SkinButton(skin, caption, client);
        button->setObjectName(caption);
        button->setFixedSize(button->sizeHint());
        connect(button, &QAbstractButton::clicked, this, answer);
        buttons->addWidget(button);
        return button;
    };
    QAbstractButton *focused = nullptr;
    if (question_) {
        addButton(QStringLiteral("Yes"), &QDialog::accept);
        focused = addButton(QStringLiteral("No"), &QDialog::reject);
    } else {
        focused = addButton(QStringLiteral("OK"), &QDialog::accept);
    }

    auto *row = new QHBoxLayout;
    row->setSpacing(skin.px(14));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(skin.px(18), skin.px(16), skin.px(18), skin.px(12));
    layout->setSpacing(skin.px(14));
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setAlignment(buttons, Qt::AlignHCenter);

    // Must come before the size constraints: this->layout() is null until the dialog has a layout,
    // and this constructor installs none itself.
    new SkinForm(this, client, skin, CaptionButtons{}, false);
    // With both layouts fixed to their size hints, the dialog takes its size from its contents and
    // the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    this->layout()->setSizeConstraint(QLayout::SetFixedSize);
    focused->setFocus();
}

void SkinMessageDialog::keyPressEvent(QKeyEvent *event)
{
    // OK is both the default and the cancel button; a confirmation's Escape is No and its Enter
    // the button that has the focus.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() goes through the button's own connection, so Enter on No ends in reject() and
        // Enter on Yes in accept().
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()); question_ && button) {
            button->click();
            return;
        }
        accept();
        return;
    case Qt::Key_Escape:
        if (question_)
            reject();
        else
            accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void SkinMessageDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen()) {
        // The available area leaves out task bars. A 400 by 200 dialog in an area of 1920 by 1040
        // at the origin is centred on (959, 519), which puts its top left corner at (760, 420).
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    activateWindow();
}

SkinMessage::SkinMessage(const SkinData &skin, QWidget *owner) : QObject(owner), skin_(skin), owner_(owner) {}

int SkinMessage::messageDlg(const QString &text, MessageDlgType type)
{
    SkinMessageDialog dialog(skin_, captionFor(type), text, type, owner_);
    return execMessageDialog(dialog, owner_);
}

bool SkinMessage::askYesNo(const QString &text)
{
    SkinMessageDialog dialog(skin_, captionFor(MessageDlgType::Confirmation), text, MessageDlgType::Confirmation,
                             owner_);
    // The first comparison tells that the dialog was run, the second that the answer was Yes; the
    // first alone would take a No for a Yes.
    return execMessageDialog(dialog, owner_) == QDialog::Accepted && dialog.result() == QDialog::Accepted;
}

int modalDialogsShown()
{
    return modalDialogsShownSoFar;
}

int execMessageDialog(SkinMessageDialog &dialog, QWidget *owner)
{
    // The program is ending on a signal: nothing is left for the operator to read.
    if (rename::stopRequested())
        return QDialog::Rejected;
    // Counted before exec(), so code that runs inside the dialog's event loop already sees the new
    // number.
    ++modalDialogsShownSoFar;
    dialog.exec();
    // Without a window manager nothing hands the activation back to the window.
    if (owner) {
        owner->activateWindow();
        QApplication::setActiveWindow(owner);
    }
    // Also returned after a No; the answer itself has to be read from dialog.result().
    return QDialog::Accepted;
}

} // namespace vondal::app
