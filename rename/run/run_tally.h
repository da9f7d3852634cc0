// What a run changed, gathered as it goes, for its end: each table's rows, triggers and pairs
// left out, under the database it ran in, and the merges of histories the operator allowed. It
// passes every report on to the front end's progress.
#pragma once

#include "outcome.h"
#include "rename/plan/history_merge.h"
#include "rename/request/progress.h"

namespace vondal::rename {

class RunTally : public Progress {
  public:
    explicit RunTally(Progress &next) : next_(next) {}
    void setGaugeMaximum(int maximum) override { next_.setGaugeMaximum(maximum); }
    void setGaugeValue(int value) override { next_.setGaugeValue(value); }
    void databaseBegun(const QString &name) override;
    void tableBegun(const QString &column, int index, int count, const QByteArray &table) override;
    void tableTriggers(const QString &column, const QByteArray &table, const QStringList &names) override;
    void tableLeftOut(const QString &column, const QByteArray &table, const QStringList &reasons) override;
    void tableRenamed(const QString &column, const QByteArray &table, quint64 rows) override;
    void membersDone(const QString &phase, int done, int count) override { next_.membersDone(phase, done, count); }
    void stillWorking(const QString &column, const QList<QByteArray> &tables, qint64 elapsedMs) override
    {
        next_.stillWorking(column, tables, elapsedMs);
    }
    void committing() override { next_.committing(); }
    void rollingBack() override { next_.rollingBack(); }
    void countingLeftBehind() override { next_.countingLeftBehind(); }
    void retrying(int attempt, int tries, const QString &why, int pauseMs) override
    {
        next_.retrying(attempt, tries, why, pauseMs);
    }

    // The operator's answer, kept with each merge it allowed.
    AllowMerge asking(const AllowMerge &allow);
    // The end with what was gathered.
    RunEnd told(RunEnd end) const;

  private:
    TableChange &changeOf(const QString &column, const QByteArray &table);

    Progress &next_;
    QString database_;
    QList<TableChange> changes_;
    bool mergeAllowed_ = false;
    QList<MergeMade> merged_;
};

} // namespace vondal::rename
