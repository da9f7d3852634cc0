// A push button of the skin. A mouse press first takes the focus, which makes the field that had
// it run its exit check; if the button does not keep the focus, or a dialog ran meanwhile, the
// press is dropped: no pressed look and no click. With the focus, Enter clicks at once, Space
// presses on key-down and clicks on key-up, and the arrow keys move among the button's group.
#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>

namespace vondal::app {

class SkinData;

class SkinButton : public QAbstractButton {
    Q_OBJECT
  public:
    SkinButton(const SkinData &skin, const QString &text, QWidget *parent);
    // The buttons that the arrow keys move among, in order, wrapping.
    void setArrowGroup(const QList<SkinButton *> &group);
    QSize sizeHint() const override;

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    bool takeFocusForPress();
    void moveFocusInGroup(int step);
    const SkinData &skin_;
    QList<QPointer<SkinButton>> group_;
    bool mousePressed_ = false;
    bool spacePressed_ = false;
};

} // namespace vondal::app
