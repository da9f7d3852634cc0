// An edit field of the skin. Like the shop system's fields it discards typed Enter and Escape
// (they never reach the window), keeps pasted line breaks, holds text of any length, selects its
// whole text whenever it gets the focus (a click included), and reports when the focus leaves it
// for another control of the window.
#pragma once

#include <QLineEdit>

namespace vondal::app {

class SkinData;

class SkinEdit : public QLineEdit {
    Q_OBJECT
  public:
    SkinEdit(const SkinData &skin, QWidget *parent);

  signals:
    // The focus moved to another control; not sent when the window itself lost the focus.
    void exited();

  protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    const SkinData &skin_;
    bool focusedByPress_ = false; // the press placed the cursor after focusInEvent selected all
};

} // namespace vondal::app
