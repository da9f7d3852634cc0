// The rename's window on a terminal: the codes come from the command line, the window's texts go
// to standard output, and progress goes to standard error: on a terminal one line redrawn in
// place, otherwise one plain line per table.
#pragma once

#include "rename/form_port.h"

#include <QHash>

#include <cstdio>

namespace vondal::cli {

class ConsoleForm : public rename::FormPort {
  public:
    ConsoleForm(QString oldCode, QString newCode);
    ~ConsoleForm() override;

    QString oldCode() const override { return oldCode_; }
    QString newCode() const override { return newCode_; }
    // A terminal has no fields to clear or focus.
    void setOldCode(const QString &) override {}
    void setNewCode(const QString &) override {}
    void setEmployeeName(const QString &) override {}
    void focusOldCode() override {}
    void focusNewCode() override {}
    void setGaugeMaximum(int) override {}
    void setGaugeValue(int) override {}
    void databaseBegun(const QString &name) override;
    void tableBegun(const QString &column, int index, int count, const QByteArray &table) override;
    void showMessage(const QString &text, rename::MessageKind kind) override;

    // A message of the program's own, such as an error's text.
    void say(const QString &text);

  private:
    void endProgressLine();

    QString oldCode_;
    QString newCode_;
    bool terminal_;
    bool progressShown_ = false;
    struct Passes {
        int pass = 0;
        QString lastColumn;
    };
    QString database_;              // for a run over several databases: the one under way
    QHash<QString, Passes> passes_; // by database (one, unnamed, for a single database)
};

} // namespace vondal::cli
