// A panel of the skin: a soft gradient face with a raised border, no caption.
#pragma once

#include <QWidget>

namespace vondal::app {

class SkinData;

class SkinPanel : public QWidget {
    Q_OBJECT
  public:
    SkinPanel(const SkinData &skin, QWidget *parent);

  signals:
    void resized();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    const SkinData &skin_;
};

} // namespace vondal::app
