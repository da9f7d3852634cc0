// Runs the program's rename run without a window, for tests that must kill it from outside:
//   rename_driver OLD_CODE NEW_CODE
// Configuration comes from the per-user settings, as for the program. Prints "progress N" as the
// gauge advances, then "done", "warning: TEXT" (exit 2) or "error: TEXT" (exit 1).
#include "db/db_error.h"
#include "fixture/channels.h"
#include "rename/rename_run.h"
#include "rename/silent_abort.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

struct ConsoleForm : vondal::rename::FormPort {
    QString oldText, newText;
    QString oldCode() const override { return oldText; }
    QString newCode() const override { return newText; }
    void setOldCode(const QString &text) override { oldText = text; }
    void setNewCode(const QString &text) override { newText = text; }
    void setEmployeeName(const QString &) override {}
    void focusOldCode() override {}
    void focusNewCode() override {}
    void setGaugeMaximum(int) override {}
    void setGaugeValue(int value) override
    {
        std::printf("progress %d\n", value);
        std::fflush(stdout);
    }
    void showMessage(const QString &text, vondal::rename::MessageKind kind) override
    {
        std::printf("%s: %s\n", kind == vondal::rename::MessageKind::Warning ? "warning" : "info", qPrintable(text));
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 3)
        return 3;
    ConsoleForm form;
    form.oldText = args[1];
    form.newText = args[2];
    vondal::fixture::Channels db;
    try {
        vondal::rename::runRename(form, db);
    } catch (const vondal::rename::SilentAbort &) {
        return 2;
    } catch (const vondal::db::DbError &error) {
        std::printf("error: %s\n", qPrintable(error.message()));
        return 1;
    }
    std::printf("done\n");
    return 0;
}
