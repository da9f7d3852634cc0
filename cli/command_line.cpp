#include "command_line.h"

#include "console_form.h"
#include "db/channels.h"
#include "db/config_paths.h"
#include "db/driver_loader.h"
#include "db/ini_file.h"
#include "exit_codes.h"
#include "rename/batch.h"
#include "rename/catalog_name.h"
#include "rename/chain_rename.h"
#include "rename/dry_run.h"
#include "rename/journal.h"
#include "rename/messages.h"
#include "rename/recorded_rename.h"
#include "rename/rename_run.h"
#include "rename/silent_abort.h"
#include "rename/stop_request.h"

#include <QByteArrayList>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>

namespace vondal::cli {
namespace {

volatile std::sig_atomic_t stoppedBy = 0;

void onSignal(int number)
{
    stoppedBy = number;
    rename::requestStop();
}

// Ctrl+C or SIGTERM: the run rolls back at its next statement and the program says so.
void stopOnSignals()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    db::leaveSignalsToProgram();
}

const char *const kExitCodes = "Exit codes:\n"
                               "  0   renamed (or, with --dry-run, counted)\n"
                               "  1   a database or connection error; everything was rolled back\n"
                               "  2   refused by a check (blank new code, new code in use, old code missing); "
                               "nothing changed\n"
                               "  3   the connection was lost during the commit and the outcome is unknown; look the "
                               "old code up again\n"
                               "  4   a run over several databases is prepared everywhere but not committed in "
                               "all; run EmpCode --recover\n"
                               "  64  a usage error\n"
                               "  130 stopped by Ctrl+C (143 by SIGTERM); everything was rolled back\n";

struct Request {
    QString oldCode;
    QString newCode;
    bool dryRun = false;
    QString connection = QStringLiteral("Vondal");
};

void printUsageError(const QString &why)
{
    std::fprintf(stderr, "EmpCode: %s\nTry 'EmpCode --help'.\n", qPrintable(why));
}

int printDryRun(ConsoleForm &form, const QList<rename::RowsToRename> &counts)
{
    qint64 total = 0;
    for (const rename::RowsToRename &count : counts) {
        form.say(
            QStringLiteral("%1\t%2\t%3").arg(count.column, rename::readableCatalogName(count.table)).arg(count.rows));
        total += count.rows;
    }
    form.say(QStringLiteral("total\t\t%1").arg(total));
    return kRenamed;
}

// The journal's last records as a table: when, who, what became what, how it ended, where.
int printHistory(int count)
{
    std::printf("%-25s  %-10s  %-11s  %6s  %8s  %-24s  %s\n", "time", "user", "outcome", "rows", "ms", "codes",
                "database");
    for (const rename::JournalRecord &record : rename::lastJournalRecords(count)) {
        quint64 rows = 0;
        for (const rename::JournalRecord::Change &change : record.changes)
            rows += change.rows;
        QStringList codes;
        for (const rename::JournalRecord::Pair &pair : record.pairs)
            codes << pair.oldCode + QStringLiteral(" -> ") + pair.newCode;
        std::printf("%-25s  %-10s  %-11s  %6llu  %8lld  %-24s  %s\n", qPrintable(record.time.toString(Qt::ISODate)),
                    qPrintable(record.user), qPrintable(record.outcome), static_cast<unsigned long long>(rows),
                    static_cast<long long>(record.durationMs), codes.join(QStringLiteral(", ")).toUtf8().constData(),
                    record.database.toUtf8().constData());
    }
    return kRenamed;
}

// Runs a rename and turns how it ended into the exit code, saying why on standard output.
int exitCodeOf(ConsoleForm &form, const std::function<int()> &rename)
{
    try {
        return rename();
    } catch (const rename::SilentAbort &) {
        return kRefused;
    } catch (const rename::Interrupted &) {
        form.say(rename::messages::kRolledBack);
        return kSignalBase + stoppedBy;
    } catch (const rename::OutcomeUnknown &error) {
        form.say(error.message());
        return kOutcomeUnknown;
    } catch (const rename::LeftInLimbo &error) {
        form.say(error.message());
        return kLeftInLimbo;
    } catch (const db::DbError &error) {
        form.say(error.message());
        return kRolledBack;
    }
}

// Every problem of the batch, its file's and the database's, in one report; nothing runs unless
// there are none.
std::optional<rename::Batch> readBatch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printUsageError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return rename::parseBatch(file.readAll());
}

int runBatch(const QString &path, bool dryRun, const QString &connection)
{
    std::optional<rename::Batch> read = readBatch(path);
    if (!read)
        return kUsage;
    rename::Batch &batch = *read;
    ConsoleForm form{QString(), QString()};
    db::Channels channels(connection);
    return exitCodeOf(form, [&] {
        rename::checkBatchAgainstDatabase(batch, channels.lookup);
        for (const rename::BatchProblem &problem : std::as_const(batch.problems))
            form.say(QStringLiteral("%1:%2: %3").arg(path).arg(problem.line).arg(problem.text));
        if (!batch.problems.isEmpty())
            return kRefused;
        if (batch.pairs.isEmpty()) {
            form.say(QStringLiteral("%1: no OLD,NEW lines").arg(path));
            return kRefused;
        }
        if (dryRun) {
            QStringList oldCodes;
            for (const rename::BatchPair &pair : std::as_const(batch.pairs))
                oldCodes << pair.oldCode;
            return printDryRun(form, rename::countRowsHoldingAny(channels, oldCodes));
        }
        rename::runRecordedBatchRename(form, channels, batch.pairs);
        return kRenamed;
    });
}

int run(const Request &request)
{
    ConsoleForm form(request.oldCode, request.newCode);
    db::Channels channels(request.connection);
    return exitCodeOf(form, [&] {
        if (request.dryRun)
            return printDryRun(form, rename::countRowsToRename(form, channels));
        rename::runRecordedRename(form, channels);
        return kRenamed;
    });
}

// The selected sections of the connections file, each with its own connection.
struct Chain {
    std::deque<db::Channels> channels;
    QList<rename::ChainMember> members;

    explicit Chain(const QStringList &names)
    {
        for (const QString &name : names)
            members.append({name, &channels.emplace_back(name)});
    }
};

// Every problem in every database first; then one transaction over all of them.
int runChain(const QStringList &names, const QList<rename::BatchPair> &pairs, bool dryRun)
{
    ConsoleForm form{QString(), QString()};
    Chain chain(names);
    return exitCodeOf(form, [&] {
        QStringList problems;
        for (const rename::ChainProblem &problem : rename::checkChain(chain.members, pairs))
            problems << (problem.database.isEmpty() ? problem.text
                                                    : problem.database + QStringLiteral(": ") + problem.text);
        for (const QString &problem : std::as_const(problems))
            form.say(problem);
        if (!problems.isEmpty()) {
            if (!dryRun)
                rename::recordRefusedChain(names, pairs, problems.join(u'\n'));
            return kRefused;
        }
        if (dryRun) {
            QStringList oldCodes;
            for (const rename::BatchPair &pair : pairs)
                oldCodes << pair.oldCode;
            for (rename::ChainMember &member : chain.members) {
                form.say(QStringLiteral("[%1]").arg(member.name));
                printDryRun(form, rename::countRowsHoldingAny(*member.channels, oldCodes));
            }
            return kRenamed;
        }
        rename::runRecordedChainRename(form, chain.members, pairs);
        return kRenamed;
    });
}

// Resolves what earlier runs left in limbo in the selected databases (all of the connections
// file's when none is selected).
int recover(const QStringList &names)
{
    ConsoleForm form{QString(), QString()};
    Chain chain(names);
    try {
        const QList<rename::RecoveryStep> steps = rename::recoverChain(chain.members);
        rename::recordRecovery(steps);
        bool undecided = false;
        for (const rename::RecoveryStep &step : steps) {
            undecided |= !step.undecided.isEmpty();
            const QString what = !step.undecided.isEmpty() ? step.undecided
                                 : step.committed          ? QStringLiteral("committed")
                                                           : QStringLiteral("rolled back");
            form.say(QStringLiteral("%1: transaction %2 %3 (%4)")
                         .arg(step.database)
                         .arg(step.transaction)
                         .arg(what, step.description));
        }
        if (steps.isEmpty())
            form.say(QStringLiteral("nothing in limbo"));
        return undecided ? kLeftInLimbo : kRenamed;
    } catch (const db::DbError &error) {
        form.say(error.message());
        return kRolledBack;
    }
}

QStringList everySection()
{
    return db::IniFile::load(db::connectionsFilePath()).sectionNames();
}

} // namespace

bool wantsCommandLine(int argc, char **argv)
{
    // Anything else is left to the window's toolkit, which has options of its own (-platform).
    static const QByteArrayList ours{"--old",     "--new",  "--batch", "--dry-run", "--history", "--connection",
                                     "--recover", "--help", "-h",      "--version", "-v"};
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        for (const QByteArray &option : ours)
            if (argument == option || argument.startsWith(option + '='))
                return true;
    }
    return false;
}

int runCommandLine(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VONDAL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("員工代號更新: renames an employee's code in every table of the database.\n"
                       "Without arguments the program opens its window.\n\n") +
        QString::fromLatin1(kExitCodes));
    parser.addOption({QStringLiteral("old"), QStringLiteral("The employee's code now."), QStringLiteral("CODE")});
    parser.addOption(
        {QStringLiteral("new"), QStringLiteral("The code it becomes (not in use yet)."), QStringLiteral("CODE")});
    parser.addOption({QStringLiteral("dry-run"),
                      QStringLiteral("Change nothing: count, per table and column, the rows holding the old code.")});
    parser.addOption({QStringLiteral("batch"),
                      QStringLiteral("Rename every OLD,NEW pair of the file (UTF-8) in one transaction."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("connection"),
                      QStringLiteral("The connections file's section to use (default Vondal). Given more than once: "
                                     "one rename over all of those databases, committed in two phases."),
                      QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("recover"),
                      QStringLiteral("Resolve what an interrupted run over several databases left in limbo, in "
                                     "the databases given with --connection (default: every section).")});
    parser.addOption({QStringLiteral("history"),
                      QStringLiteral("Print the journal's last N records (default 20): EmpCode --history [N].")});
    parser.addPositionalArgument(QStringLiteral("N"), QStringLiteral("With --history: how many records."),
                                 QStringLiteral("[N]"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(application.arguments())) {
        printUsageError(parser.errorText());
        return kUsage;
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return kRenamed;
    }
    if (parser.isSet(version)) {
        std::printf("EmpCode %s\n", VONDAL_VERSION);
        return kRenamed;
    }
    if (parser.isSet(QStringLiteral("history"))) {
        const QStringList count = parser.positionalArguments();
        bool ok = true;
        const int n = count.isEmpty() ? 20 : count.first().toInt(&ok);
        if (!ok || n <= 0 || count.size() > 1) {
            printUsageError(QStringLiteral("--history takes one positive number"));
            return kUsage;
        }
        return printHistory(n);
    }
    if (!parser.positionalArguments().isEmpty()) {
        printUsageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
        return kUsage;
    }
    QStringList connections = parser.values(QStringLiteral("connection"));
    connections.removeDuplicates();
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    if (parser.isSet(QStringLiteral("recover"))) {
        stopOnSignals();
        const int code = recover(connections.isEmpty() ? everySection() : connections);
        db::shutDownDrivers();
        return code;
    }
    const QString connection = connections.isEmpty() ? QStringLiteral("Vondal") : connections.first();
    if (parser.isSet(QStringLiteral("batch"))) {
        if (parser.isSet(QStringLiteral("old")) || parser.isSet(QStringLiteral("new"))) {
            printUsageError(QStringLiteral("--batch goes without --old and --new"));
            return kUsage;
        }
        stopOnSignals();
        int code = kUsage;
        if (connections.size() < 2) {
            code = runBatch(parser.value(QStringLiteral("batch")), dryRun, connection);
        } else if (std::optional<rename::Batch> batch = readBatch(parser.value(QStringLiteral("batch")))) {
            ConsoleForm form{QString(), QString()};
            for (const rename::BatchProblem &problem : std::as_const(batch->problems))
                form.say(QStringLiteral("%1:%2: %3")
                             .arg(parser.value(QStringLiteral("batch")))
                             .arg(problem.line)
                             .arg(problem.text));
            code = !batch->problems.isEmpty() ? kRefused : runChain(connections, batch->pairs, dryRun);
        }
        db::shutDownDrivers();
        return code;
    }
    if (!parser.isSet(QStringLiteral("old")) || !parser.isSet(QStringLiteral("new"))) {
        printUsageError(QStringLiteral("both --old and --new are needed"));
        return kUsage;
    }
    stopOnSignals();
    int code = kUsage;
    if (connections.size() < 2) {
        code = run({parser.value(QStringLiteral("old")), parser.value(QStringLiteral("new")), dryRun, connection});
    } else {
        // The same checks of the codes as one line of a batch.
        rename::Batch batch = rename::parseBatch(
            (parser.value(QStringLiteral("old")) + u',' + parser.value(QStringLiteral("new"))).toUtf8());
        ConsoleForm form{QString(), QString()};
        for (const rename::BatchProblem &problem : std::as_const(batch.problems))
            form.say(problem.text);
        code = !batch.problems.isEmpty() ? kRefused : runChain(connections, batch.pairs, dryRun);
    }
    db::shutDownDrivers();
    return code;
}

} // namespace vondal::cli
