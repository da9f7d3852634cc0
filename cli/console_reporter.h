// What a run tells a terminal: the window's texts and the program's own messages go to standard
// output, and progress goes to standard error: on a terminal one line redrawn in place, otherwise
// one plain line per table.
#pragma once

#include "undo_plan.h"

#include "rename/form_port.h"

#include <QHash>
#include <QSet>

#include <cstdio>

namespace vondal::cli {

class ConsoleReporter : public rename::RunReporter {
  public:
    ConsoleReporter();
    ~ConsoleReporter() override;

    void databaseBegun(const QString &name) override;
    void tableBegun(const QString &column, int index, int count, const QByteArray &table) override;
    void tableLeftOut(const QString &column, const QByteArray &table, const QStringList &reasons) override;
    void tableRenamed(const QString &column, const QByteArray &table, quint64 rows) override;
    // On a terminal redrawn as each database is done; otherwise one line once all are.
    void membersDone(const QString &phase, int done, int count) override;
    void showMessage(const QString &text, rename::MessageKind kind) override;
    // Said yes by --merge: the merges are listed and the run goes on; otherwise the option is named.
    bool allowHistoryMerge(const QList<rename::HistoryMerge> &merges) override;
    void setHistoryMergeAllowed(bool allowed) { mergeAllowed_ = allowed; }

    // How many rows the run changed, in how many tables (a table counts once, whichever of its
    // columns changed).
    void sayWhatChanged();
    // Each table's rows as the run renamed them, under its database in a run over several.
    const QList<RowsMoved> &moved() const { return moved_; }

    // A message of the program's own, such as an error's text.
    void say(const QString &text);

  private:
    void endProgressLine();

    bool terminal_;
    bool progressShown_ = false;
    bool mergeAllowed_ = false;
    struct Passes {
        int pass = 0;
        QString lastColumn;
    };
    QString database_;              // for a run over several databases: the one under way
    QHash<QString, Passes> passes_; // by database (one, unnamed, for a single database)
    quint64 rowsChanged_ = 0;
    QSet<QString> tablesChanged_; // database and table
    QList<RowsMoved> moved_;
};

} // namespace vondal::cli
