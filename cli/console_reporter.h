// A run's progress on a terminal, and the lines the command line says: the lines go to standard
// output, and progress goes to standard error: on a terminal one line redrawn in place, otherwise
// one plain line per table.
#pragma once

#include "rename/plan/history_merge.h"
#include "rename/request/progress.h"

#include <QHash>

#include <cstdio>

namespace vondal::cli {

class ConsoleReporter : public rename::Progress {
  public:
    ConsoleReporter();
    ~ConsoleReporter() override;

    void databaseBegun(const QString &name) override;
    void tableBegun(const QString &column, int index, int count, const QByteArray &table) override;
    void tableLeftOut(const QString &column, const QByteArray &table, const QStringList &reasons) override;
    // On a terminal redrawn as each database is done; otherwise one line once all are.
    void membersDone(const QString &phase, int done, int count) override;
    // After two seconds at one table, says so: on a terminal the seconds count up in place,
    // otherwise one line then, and one every ten seconds more.
    void stillWorking(const QString &column, const QList<QByteArray> &tables, qint64 elapsedMs) override;
    void committing() override;
    void rollingBack() override;
    void countingLeftBehind() override;
    // One line each, on standard error, whatever the terminal.
    void retrying(int attempt, int tries, const QString &why, int pauseMs) override;
    // Said yes by --merge (`allowed`): the merges are listed and the run goes on; otherwise the
    // option is named.
    bool answerHistoryMerge(const QList<rename::HistoryMerge> &merges, bool allowed);

    // A message of the program's own, such as an error's text.
    void say(const QString &text);

  private:
    void endProgressLine();
    // A line of where the run is: redrawn in place on a terminal, otherwise a line of its own.
    void showStatus(const QString &line);

    bool terminal_;
    bool progressShown_ = false;
    qint64 workingSaid_ = -1; // the seconds last said of the table under way
    struct Passes {
        int pass = 0;
        QString lastColumn;
    };
    QString database_;              // for a run over several databases: the one under way
    QHash<QString, Passes> passes_; // by database (one, unnamed, for a single database)
};

} // namespace vondal::cli
