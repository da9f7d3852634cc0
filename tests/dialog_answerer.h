// Answers the program's real message dialogs as an operator would, with a key, and records what
// each one said ("caption: text").
#pragma once

#include "app/skin_message.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace vondal::testing {

class DialogAnswerer : public QObject {
  public:
    explicit DialogAnswerer(int key = Qt::Key_Return) : key_(key)
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    QStringList seen;
    QList<QRect> geometries;
    QStringList iconNames;
    QStringList accessibility;          // "role name" of each dialog as assistive technology sees it
    std::function<void()> beforeAnswer; // called while each dialog is shown, before its key

  private:
    void poll()
    {
        auto *dialog = qobject_cast<app::SkinMessageDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == last_)
            return;
        last_ = dialog;
        seen << dialog->windowTitle() + QStringLiteral(": ") + dialog->text();
        geometries << dialog->frameGeometry();
        if (QWidget *icon = dialog->findChild<QWidget *>(QStringLiteral("icon")))
            iconNames << icon->accessibleName();
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(dialog))
            accessibility << QStringLiteral("%1 %2").arg(int(iface->role())).arg(iface->text(QAccessible::Name));
        if (beforeAnswer)
            beforeAnswer();
        QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, static_cast<Qt::Key>(key_));
    }
    int key_;
    QTimer timer_;
    QPointer<app::SkinMessageDialog> last_;
};

} // namespace vondal::testing
