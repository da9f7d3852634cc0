// A label of the skin: its text on a raised face of fixed width.
#pragma once

#include <QLabel>

namespace vondal::app {

class SkinData;

class SkinLabel : public QLabel {
    Q_OBJECT
  public:
    SkinLabel(const SkinData &skin, const QString &text, QWidget *parent);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    const SkinData &skin_;
};

} // namespace vondal::app
