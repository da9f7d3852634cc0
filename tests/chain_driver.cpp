// Runs a rename over several databases without a window, for tests that must end it at a point
// of the two-phase commit as a crash would:
//   chain_driver OLD NEW RUN_ID [--die-after-prepare] [--pause-before-prepare]
//                [--pause-at-prepare] [--pause-after-prepare] [--stop-at-prepare]
//                [--stop-after-prepare] [--finish] SECTION...
// Configuration comes from the per-user settings, as for the program. Prints "renamed" once every
// database's statements ran and "prepared" once every database has promised the commit, then
// "done", "in limbo: TEXT" (exit 4) or "error: TEXT" (exit 1). --pause-at-prepare pauses after
// "preparing", once every database has answered and right before the prepare is sent. With --die-after-prepare the
// process ends at once after "prepared", with no cleanup of any kind; a pause waits for a line
// on standard input after the point's line. --stop-at-prepare asks the run to stop (as a signal
// does) right before the prepare, so that the request meets the prepare under way;
// --stop-after-prepare once every database has prepared, as the commit begins. A run that stopped
// prints "stopped" (exit 5). --finish finishes an earlier run of OLD -> NEW instead of renaming.
#include "db/db_error.h"
#include "fixture/channels.h"
#include "fixture/recording_form.h"
#include "rename/chain/chain_rename.h"
#include "rename/stop/stop_request.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <deque>

using namespace vondal;

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void waitForALine()
{
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        std::_Exit(8);
}

struct FaultPoints : rename::ChainObserver {
    bool die = false, pauseBefore = false, pauseAt = false, pauseAfter = false, stopAt = false, stopAfter = false;
    void renamed() override
    {
        say("renamed");
        if (pauseBefore)
            waitForALine();
    }
    void preparing() override
    {
        say("preparing");
        if (pauseAt)
            waitForALine();
        if (stopAt)
            rename::requestStop();
    }
    void prepared() override
    {
        say("prepared");
        if (die)
            std::_Exit(9);
        if (pauseAfter)
            waitForALine();
        if (stopAfter)
            rename::requestStop();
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
    FaultPoints observer;
    observer.die = args.removeAll(QStringLiteral("--die-after-prepare")) > 0;
    observer.pauseBefore = args.removeAll(QStringLiteral("--pause-before-prepare")) > 0;
    observer.pauseAt = args.removeAll(QStringLiteral("--pause-at-prepare")) > 0;
    observer.pauseAfter = args.removeAll(QStringLiteral("--pause-after-prepare")) > 0;
    observer.stopAt = args.removeAll(QStringLiteral("--stop-at-prepare")) > 0;
    observer.stopAfter = args.removeAll(QStringLiteral("--stop-after-prepare")) > 0;
    const rename::ChainWork work =
        args.removeAll(QStringLiteral("--finish")) > 0 ? rename::ChainWork::Finish : rename::ChainWork::Rename;
    std::deque<fixture::Channels> channels;
    QList<rename::ChainMember> members;
    for (const QString &section : args)
        members.append({section, &channels.emplace_back(section)});
    fixture::RecordingForm form;
    const rename::RunEnd end =
        rename::runChainRename(members, {{1, oldCode, newCode}}, runId, form, {}, &observer, {}, work);
    switch (end.outcome) {
    case rename::Outcome::Renamed:
        std::printf("done\n");
        return 0;
    case rename::Outcome::InLimbo:
        std::printf("in limbo: %s\n", qPrintable(end.detail));
        return 4;
    case rename::Outcome::Interrupted:
        say("stopped");
        return 5;
    default:
        std::printf("error: %s\n", qPrintable(end.detail));
        return 1;
    }
}
