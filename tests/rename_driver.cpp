// Runs the program's rename run without a window, for tests that must kill it from outside:
//   rename_driver OLD_CODE NEW_CODE
// Configuration comes from the per-user settings, as for the program. Prints "progress N" as the
// gauge advances, then "done", "warning: TEXT" (exit 2), "error: TEXT" (exit 1) or "stopped"
// (exit 5).
#include "app/form/form_rename.h"
#include "db/db_error.h"
#include "fixture/channels.h"
#include "rename/run/rename_run.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

struct ConsoleForm : vondal::app::FormPort {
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
    void showMessage(const QString &text, vondal::app::MessageKind kind) override
    {
        std::printf("%s: %s\n", kind == vondal::app::MessageKind::Warning ? "warning" : "info", qPrintable(text));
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
    const vondal::rename::RunEnd end = vondal::app::renameFromForm(form, db);
    if (end.outcome == vondal::rename::Outcome::Refused && !end.problems.isEmpty())
        return 2;
    if (end.outcome == vondal::rename::Outcome::Interrupted) {
        std::printf("stopped\n");
        return 5;
    }
    if (vondal::app::endsInError(end)) {
        std::printf("error: %s\n", qPrintable(end.detail));
        return 1;
    }
    std::printf("done\n");
    return 0;
}
