// A FormPort that records what the code checks and the rename run do to the window: field texts,
// focus moves, gauge calls and messages, in order.
#pragma once

#include "rename/form_port.h"

#include <QStringList>

namespace vondal::testing {

struct RecordingForm : rename::FormPort {
    QString oldText, newText, nameText;
    int gauge = 50;
    QStringList gaugeCalls;  // "max 3", "value 0", ...
    QStringList messages;    // "Warning: ...", "Information: ..."
    QString focus;           // "old" or "new" after the last focus move

    QString oldCode() const override { return oldText; }
    QString newCode() const override { return newText; }
    void setOldCode(const QString &text) override { oldText = text; }
    void setNewCode(const QString &text) override { newText = text; }
    void setEmployeeName(const QString &text) override { nameText = text; }
    void focusOldCode() override { focus = QStringLiteral("old"); }
    void focusNewCode() override { focus = QStringLiteral("new"); }
    void setGaugeMaximum(int maximum) override { gaugeCalls << QStringLiteral("max %1").arg(maximum); }
    void setGaugeValue(int value) override
    {
        gaugeCalls << QStringLiteral("value %1").arg(value);
        gauge = value;
    }
    int gaugeValue() const override { return gauge; }
    void showMessage(const QString &text, rename::MessageKind kind) override
    {
        messages << (kind == rename::MessageKind::Warning ? QStringLiteral("Warning: ") : QStringLiteral("Information: ")) + text;
    }
};

}  // namespace vondal::testing
