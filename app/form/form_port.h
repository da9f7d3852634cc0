// What the window's handlers need of the window, without its widgets: the code fields, the name
// field, the focus, the gauge (as the run's progress), its message dialog and its yes-or-no
// question. The window implements it; tests implement it to see what a handler did.
#pragma once

#include "rename/request/progress.h"

#include <QList>
#include <QString>

namespace vondal::rename {
struct HistoryMerge;
}

namespace vondal::app {

enum class MessageKind { Warning, Information };

class FormPort : public rename::Progress {
  public:
    virtual QString oldCode() const = 0;
    virtual QString newCode() const = 0;
    virtual void setOldCode(const QString &text) = 0;
    virtual void setNewCode(const QString &text) = 0;
    virtual void setEmployeeName(const QString &text) = 0;
    virtual void focusOldCode() = 0;
    virtual void focusNewCode() = 0;
    virtual void showMessage(const QString &text, MessageKind kind) = 0;
    // Rows already hold the new code: true when the operator means to merge the two histories.
    virtual bool allowHistoryMerge(const QList<rename::HistoryMerge> & /*merges*/) { return false; }
};

} // namespace vondal::app
