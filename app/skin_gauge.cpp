/*
 * Shows a value between a minimum and a maximum as a filled bar with an optional note, and reports
 * it to assistive tools. Both number setters clamp first and then pass the old numbers to changed,
 * which alone decides whether to repaint, notify and emit. The accessible side keeps no copy:
 * AccessibleGauge reads the widget at each query, and gaugeFactory creates it when Qt asks.
 */
#include "skin_gauge.h"

#include "skin_data.h"
#include "skin_paint.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>

namespace vondal::app {

SkinGauge::SkinGauge(const SkinData &skin, QWidget *parent) : QWidget(parent), skin_(skin)
{
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the background first, so paintEvent must cover every pixel; its first
    // fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    installGaugeAccessibility();
}

void SkinGauge::setMaximum(int maximum)
{
    const int oldValue = value_, oldMaximum = maximum_;
    // A maximum below the minimum is raised to it, which leaves an empty range and no bar.
    maximum_ = qMax(maximum, minimum_);
    // Lowering the maximum can pull the value down: 8 of 10 becomes 5 of 5 after setMaximum(5),
    // and valueChanged is emitted.
    value_ = qMin(value_, maximum_);
    changed(oldValue, oldMaximum);
}

void SkinGauge::setValue(int value)
{
    const int oldValue = value_;
    value_ = qBound(minimum_, value, maximum_);
    changed(oldValue, maximum_);
}

void SkinGauge::setNote(const QString &note)
{
    if (note == note_)
        return;
    note_ = note;
    repaint();
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void SkinGauge::changed(int oldValue, int oldMaximum)
{
    if (value_ == oldValue && maximum_ == oldMaximum)
        return;
    repaint(); // now, not at the next idle moment
    // A new maximum alone redraws the bar but sends no value change.
    if (value_ != oldValue) {
        QAccessibleValueChangeEvent event(this, value_);
        QAccessible::updateAccessibility(&event);
        emit valueChanged(value_);
    }
}

void SkinGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect trough = rect();
    painter.fillRect(trough, skin_.color("Gauge", "Trough"));
    painter.setPen(skin_.color("Gauge", "TroughBorder"));
    painter.drawRect(trough.adjusted(0, 0, -1, -1));
    // Zero when the two limits meet; the test below then also prevents a division by zero.
    const int span = maximum_ - minimum_;
    if (span > 0 && value_ > minimum_) {
        const QRectF inner = QRectF(trough).adjusted(2, 2, -2, -2);
        // Multiplied as qreal before dividing, so no fraction is lost: an inner width of 200 at 20
        // of 0 to 50 gives 80.
        const qreal width = inner.width() * (value_ - minimum_) / span;
        fillVertical(painter, QRectF(inner.left(), inner.top(), width, inner.height()), skin_.color("Gauge", "FillTop"),
                     skin_.color("Gauge", "FillBottom"), 2);
    }
    if (!note_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(trough, Qt::AlignCenter, note_);
    }
}

namespace {

class AccessibleGauge : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit AccessibleGauge(QWidget *widget) : QAccessibleWidget(widget, QAccessible::ProgressBar) {}
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the value interface is a second base at another address, so a plain
        // this would be the wrong pointer.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(gauge()->value());
        if (t == QAccessible::Description && !gauge()->note().isEmpty())
            return gauge()->note();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return gauge()->value(); }
    // Assistive tools may read the gauge but not move it.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return gauge()->maximum(); }
    QVariant minimumValue() const override { return gauge()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

  private:
    SkinGauge *gauge() const { return static_cast<SkinGauge *>(widget()); }
};

// Qt passes the class name from the meta-object, namespace included, so renaming the class or its
// namespace must change this text too. Null tells Qt that this factory does not serve the object.
QAccessibleInterface *gaugeFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("vondal::app::SkinGauge") && object && object->isWidgetType())
        return new AccessibleGauge(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

// Each gauge's constructor calls this; the static flag limits it to one registration.
void installGaugeAccessibility()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(gaugeFactory);
    installed = true;
}

} // namespace vondal::app
