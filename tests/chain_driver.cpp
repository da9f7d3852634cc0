// Runs a rename over several databases without a window, for tests that must end it at a point
// of the two-phase commit as a crash would:
//   chain_driver OLD NEW RUN_ID [--die-after-prepare] SECTION...
// Configuration comes from the per-user settings, as for the program. Prints "prepared" once
// every database has promised the commit, then "done" or "error: TEXT" (exit 1). With
// --die-after-prepare the process ends at once after "prepared", with no cleanup of any kind.
#include "db/db_error.h"
#include "fixture/channels.h"
#include "fixture/recording_form.h"
#include "rename/chain_rename.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <deque>

using namespace vondal;

namespace {

struct DieAfterPrepare : rename::ChainObserver {
    bool die = false;
    void prepared() override
    {
        std::printf("prepared\n");
        std::fflush(stdout);
        if (die)
            std::_Exit(9);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    if (args.size() < 4)
        return 3;
    const QString oldCode = args.takeFirst(), newCode = args.takeFirst(), runId = args.takeFirst();
    DieAfterPrepare observer;
    observer.die = args.removeAll(QStringLiteral("--die-after-prepare")) > 0;
    std::deque<fixture::Channels> channels;
    QList<rename::ChainMember> members;
    for (const QString &section : args)
        members.append({section, &channels.emplace_back(section)});
    fixture::RecordingForm form;
    try {
        rename::runChainRename(form, members, {{1, oldCode, newCode}}, runId, &observer);
    } catch (const db::DbError &error) {
        std::printf("error: %s\n", qPrintable(error.message()));
        return 1;
    }
    std::printf("done\n");
    return 0;
}
