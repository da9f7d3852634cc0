#include "recorded_rename.h"

#include "catalog_name.h"
#include "journal.h"
#include "one_transaction.h"
#include "rename_run.h"
#include "silent_abort.h"
#include "stop_request.h"

#include <QElapsedTimer>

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

} // namespace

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
