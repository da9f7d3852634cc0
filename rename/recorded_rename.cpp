#include "recorded_rename.h"

#include "catalog_name.h"
#include "journal.h"
#include "one_transaction.h"
#include "rename_run.h"
#include "silent_abort.h"
#include "stop_request.h"

#include <QElapsedTimer>
#include <QUuid>

#include <functional>

#include <pwd.h>
#include <unistd.h>

namespace vondal::rename {
namespace {

QString operatingSystemUser()
{
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(geteuid());
}

// Passes everything on to the window and keeps what the record needs.
class Witness : public FormPort {
  public:
    explicit Witness(FormPort &form) : form_(form) {}
    QString oldCode() const override { return form_.oldCode(); }
    QString newCode() const override { return form_.newCode(); }
    void setOldCode(const QString &text) override { form_.setOldCode(text); }
    void setNewCode(const QString &text) override { form_.setNewCode(text); }
    void setEmployeeName(const QString &text) override { form_.setEmployeeName(text); }
    void focusOldCode() override { form_.focusOldCode(); }
    void focusNewCode() override { form_.focusNewCode(); }
    void setGaugeMaximum(int maximum) override { form_.setGaugeMaximum(maximum); }
    void setGaugeValue(int value) override { form_.setGaugeValue(value); }
    void databaseBegun(const QString &name) override { form_.databaseBegun(name); }
    void tableBegun(const QString &column, int index, int count, const QByteArray &table) override
    {
        form_.tableBegun(column, index, count, table);
    }
    void tableRenamed(const QString &column, const QByteArray &table, quint64 rows) override
    {
        changes.append({column, readableCatalogName(table), rows});
        form_.tableRenamed(column, table, rows);
    }
    void showMessage(const QString &text, MessageKind kind) override
    {
        if (kind == MessageKind::Warning)
            lastWarning = text;
        form_.showMessage(text, kind);
    }

    QList<JournalRecord::Change> changes;
    QString lastWarning;

  private:
    FormPort &form_;
};

void runRecorded(FormPort &form, db::Channels &channels, const CodePairs &pairs,
                 const std::function<void(FormPort &)> &rename)
{
    JournalRecord record;
    record.time = QDateTime::currentDateTime();
    record.time.setOffsetFromUtc(record.time.offsetFromUtc());
    record.user = operatingSystemUser();
    for (const auto &[oldCode, newCode] : pairs)
        record.pairs.append({oldCode, newCode});
    Witness witness(form);
    QElapsedTimer clock;
    clock.start();
    const auto keep = [&](const QString &outcome, const QString &detail, bool changed) {
        record.outcome = outcome;
        record.detail = detail;
        if (changed)
            record.changes = witness.changes;
        record.durationMs = clock.elapsed();
        record.database = channels.connection.configuredDatabase();
        appendToJournal(record);
    };
    try {
        rename(witness);
    } catch (const SilentAbort &) {
        keep(QStringLiteral("refused"), witness.lastWarning, false);
        throw;
    } catch (const Interrupted &) {
        keep(QStringLiteral("rolled back"), QStringLiteral("stopped by a signal"), false);
        throw;
    } catch (const OutcomeUnknown &error) {
        keep(QStringLiteral("unknown"), error.message(), true);
        throw;
    } catch (const db::DbError &error) {
        keep(QStringLiteral("rolled back"), error.message(), false);
        throw;
    }
    keep(QStringLiteral("renamed"), QString(), true);
}

JournalRecord newRecord()
{
    JournalRecord record;
    record.time = QDateTime::currentDateTime();
    record.time.setOffsetFromUtc(record.time.offsetFromUtc());
    record.user = operatingSystemUser();
    return record;
}

// Records "prepared" before passing the point on.
class PreparedRecorder : public ChainObserver {
  public:
    PreparedRecorder(JournalRecord record, ChainObserver *next) : record_(std::move(record)), next_(next) {}
    void prepared() override
    {
        record_.outcome = QStringLiteral("prepared");
        appendToJournal(record_);
        if (next_)
            next_->prepared();
    }

  private:
    JournalRecord record_;
    ChainObserver *next_;
};

} // namespace

void runRecordedChainRename(FormPort &form, QList<ChainMember> &members, const QList<BatchPair> &pairs,
                            ChainObserver *observer)
{
    JournalRecord record = newRecord();
    record.run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList names;
    for (const ChainMember &member : members)
        names << member.name;
    record.database = names.join(u',');
    for (const BatchPair &pair : pairs)
        record.pairs.append({pair.oldCode, pair.newCode});
    Witness witness(form);
    QElapsedTimer clock;
    clock.start();
    PreparedRecorder recorder(record, observer);
    const auto keep = [&](const QString &outcome, const QString &detail) {
        record.outcome = outcome;
        record.detail = detail;
        if (outcome != QStringLiteral("rolled back"))
            record.changes = witness.changes;
        record.durationMs = clock.elapsed();
        appendToJournal(record);
    };
    try {
        runChainRename(witness, members, pairs, record.run, &recorder);
    } catch (const Interrupted &) {
        keep(QStringLiteral("rolled back"), QStringLiteral("stopped by a signal"));
        throw;
    } catch (const LeftInLimbo &error) {
        keep(QStringLiteral("in limbo"), error.message());
        throw;
    } catch (const db::DbError &error) {
        keep(QStringLiteral("rolled back"), error.message());
        throw;
    }
    keep(QStringLiteral("renamed"), QString());
}

void recordRefusedChain(const QStringList &names, const QList<BatchPair> &pairs, const QString &problems)
{
    JournalRecord record = newRecord();
    record.database = names.join(u',');
    for (const BatchPair &pair : pairs)
        record.pairs.append({pair.oldCode, pair.newCode});
    record.outcome = QStringLiteral("refused");
    record.detail = problems;
    appendToJournal(record);
}

void recordRecovery(const QList<RecoveryStep> &steps)
{
    for (const RecoveryStep &step : steps) {
        if (!step.undecided.isEmpty())
            continue;
        JournalRecord record = newRecord();
        record.database = step.database;
        // "EmpCode run <id> over <sections>"
        record.run = step.description.section(u' ', 2, 2);
        record.outcome =
            step.committed ? QStringLiteral("recovered: committed") : QStringLiteral("recovered: rolled back");
        record.detail = QStringLiteral("transaction %1").arg(step.transaction);
        appendToJournal(record);
    }
}

void runRecordedRename(FormPort &form, db::Channels &channels)
{
    runRecorded(form, channels, {{form.oldCode(), form.newCode()}},
                [&](FormPort &witness) { runRename(witness, channels); });
}

void runRecordedBatchRename(FormPort &form, db::Channels &channels, const QList<BatchPair> &pairs)
{
    CodePairs codes;
    for (const BatchPair &pair : pairs)
        codes.append({pair.oldCode, pair.newCode});
    runRecorded(form, channels, codes, [&](FormPort &witness) { runBatchRename(witness, channels, pairs); });
}

} // namespace vondal::rename
