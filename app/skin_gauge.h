// The progress gauge of the skin. Setting the maximum lowers a higher value to it, a value is
// clamped into range, and every change that alters the picture repaints at once, so progress
// shows while a handler keeps the thread busy.
#pragma once

#include <QWidget>

namespace vondal::app {

class SkinData;

class SkinGauge : public QWidget {
    Q_OBJECT
  public:
    SkinGauge(const SkinData &skin, QWidget *parent);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int value() const { return value_; }
    void setMaximum(int maximum);
    void setValue(int value);
    // A short word drawn over the bar for what the value cannot show (the commit under way);
    // empty for none. Also the gauge's description for assistive technology.
    const QString &note() const { return note_; }
    void setNote(const QString &note);

  signals:
    void valueChanged(int value);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void changed(int oldValue, int oldMaximum);
    const SkinData &skin_;
    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 50;
    QString note_;
};

// Makes the gauge known to assistive technology as a progress bar with its value.
void installGaugeAccessibility();

} // namespace vondal::app
