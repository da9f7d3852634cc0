#include "command_line.h"

#include "console_reporter.h"
#include "db/channels.h"
#include "db/config_paths.h"
#include "db/driver_loader.h"
#include "db/ini_file.h"
#include "exit_codes.h"
#include "rename/batch.h"
#include "rename/catalog_name.h"
#include "rename/chain_recovery.h"
#include "rename/chain_rename.h"
#include "rename/dry_run.h"
#include "rename/journal.h"
#include "rename/messages.h"
#include "rename/outcome.h"
#include "rename/recorded_rename.h"
#include "rename/run_description.h"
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

const char *const kExitCodes = "Exit codes:\n"
                               "  0   renamed (or, with --dry-run, counted; with --recover, nothing is left in "
                               "limbo)\n"
                               "  1   a database or connection error; everything was rolled back (with --recover: a "
                               "database could not be looked at)\n"
                               "  2   refused by a check (no pair, blank code, control character, new code in use, "
                               "old code missing, the same database twice); nothing changed\n"
                               "  3   the connection was lost during the commit and the outcome is unknown; look the "
                               "old code up again\n"
                               "  4   a run over several databases is, or may be, left in limbo in some of them; "
                               "run EmpCode --recover\n"
                               "  64  a usage error\n"
                               "  130 stopped by Ctrl+C (143 by SIGTERM); everything was rolled back\n";

void printUsageError(const QString &why)
{
    std::fprintf(stderr, "EmpCode: %s\nTry 'EmpCode --help'.\n", qPrintable(why));
}

int printDryRun(ConsoleReporter &console, const QList<rename::RowsToRename> &counts)
{
    qint64 total = 0;
    for (const rename::RowsToRename &count : counts) {
        // What the statement would set off, or why the column would be left out, follows the count.
        QString line =
            QStringLiteral("%1\t%2\t%3").arg(count.column, rename::readableCatalogName(count.table)).arg(count.rows);
        if (!count.triggers.isEmpty())
            line += QStringLiteral("\ttriggers: ") + count.triggers.join(QStringLiteral(", "));
        if (!count.leftOut.isEmpty())
            line += QStringLiteral("\tleft out: ") + count.leftOut.join(QStringLiteral(" "));
        console.say(line);
        total += count.rows;
    }
    console.say(QStringLiteral("total\t\t%1").arg(total));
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
    return kShown;
}

// Runs a rename and turns how it ended into the exit code, saying why on standard output.
int exitCodeOf(ConsoleReporter &console, const std::function<int()> &rename)
{
    try {
        return rename();
    } catch (...) {
        const rename::RunEnd end = rename::runEndOf(std::current_exception());
        if (end.outcome == rename::Outcome::Interrupted)
            console.say(rename::messages::kRolledBack);
        else if (!end.detail.isEmpty())
            console.say(end.detail);
        return exitCodeFor(end.outcome, stoppedBy);
    }
}

QString located(const QString &path, const rename::PairProblem &problem)
{
    return problem.line > 0 ? QStringLiteral("%1:%2: %3").arg(path).arg(problem.line).arg(problem.text)
                            : QStringLiteral("%1: %2").arg(path, problem.text);
}

QString problemsText(const QList<rename::PairProblem> &problems, const QString &path)
{
    QStringList lines;
    for (const rename::PairProblem &problem : problems)
        lines << (path.isEmpty() ? problem.text : located(path, problem));
    return lines.join(u'\n');
}

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printUsageError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// The codes as given: a batch file's pairs, or --old and --new kept exactly as typed.
struct PairsRequest {
    QList<rename::CodePair> pairs;
    QList<rename::PairProblem> problems; // of the codes alone
    QString path;                        // the batch file, to locate its problems
};

int runOne(const PairsRequest &request, bool dryRun, const QString &section)
{
    const rename::CodePair &pair = request.pairs.first();
    ConsoleReporter console;
    db::Channels channels(section);
    return exitCodeOf(console, [&] {
        if (dryRun)
            return printDryRun(console, rename::countRowsToRename(console, channels, pair));
        rename::runRecordedRename(console, channels, pair);
        return kRenamed;
    });
}

// Every problem of the batch, its file's and the database's, in one report; nothing runs unless
// there are none.
int runBatch(const PairsRequest &request, bool dryRun, const QString &section)
{
    ConsoleReporter console;
    db::Channels channels(section);
    return exitCodeOf(console, [&] {
        rename::Batch batch{request.pairs, request.problems};
        rename::checkBatchAgainstDatabase(batch, channels.lookup);
        if (!batch.problems.isEmpty()) {
            console.say(problemsText(batch.problems, request.path));
            return kRefused;
        }
        if (dryRun)
            return printDryRun(console, rename::countRowsToRename(channels, batch.pairs));
        rename::runRecordedBatchRename(console, channels, batch.pairs);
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
int runChain(const PairsRequest &request, bool dryRun, const QStringList &names)
{
    ConsoleReporter console;
    Chain chain(names);
    return exitCodeOf(console, [&] {
        QStringList problems;
        if (!request.problems.isEmpty())
            problems << problemsText(request.problems, request.path);
        else
            for (const rename::ChainProblem &problem : rename::checkChain(chain.members, request.pairs))
                problems << (problem.database.isEmpty() ? problem.text
                                                        : problem.database + QStringLiteral(": ") + problem.text);
        if (!problems.isEmpty()) {
            console.say(problems.join(u'\n'));
            if (!dryRun)
                rename::recordRefused(names.join(u','), request.pairs, problems.join(u'\n'));
            return kRefused;
        }
        if (dryRun) {
            for (rename::ChainMember &member : chain.members) {
                console.say(QStringLiteral("[%1]").arg(member.name));
                printDryRun(console, rename::countRowsToRename(*member.channels, request.pairs));
            }
            return kRenamed;
        }
        rename::runRecordedChainRename(console, chain.members, request.pairs);
        return kRenamed;
    });
}

QString recoveryLine(const rename::RecoveryStep &step)
{
    using Action = rename::RecoveryStep::Action;
    if (step.action == Action::Unreachable)
        return QStringLiteral("%1: cannot be looked at: %2").arg(step.database, step.reason);
    const QString what = step.action == Action::Committed    ? (step.dryRun ? "would commit" : "committed")
                         : step.action == Action::RolledBack ? (step.dryRun ? "would roll back" : "rolled back")
                                                             : "left in limbo";
    return QStringLiteral("%1: transaction %2 %3: %4 (%5)")
        .arg(step.database)
        .arg(step.transaction)
        .arg(what, step.reason, rename::printableDescription(step.description));
}

// Resolves what earlier runs left in limbo in the selected databases; each step is printed and
// recorded as it happens. 0: nothing is left in limbo; 4: something is; 1: a database could not be
// looked at (and nothing that was looked at is left).
int recover(const QStringList &names, bool dryRun)
{
    if (names.isEmpty()) {
        std::fprintf(stderr, "EmpCode: no database to look at: %s holds no connection section\n",
                     qPrintable(QDir::toNativeSeparators(db::connectionsFilePath())));
        return kRolledBack;
    }
    ConsoleReporter console;
    Chain chain(names);
    bool left = false, unreachable = false;
    const QList<rename::RecoveryStep> steps =
        rename::recoverChain(chain.members, dryRun, [&](const rename::RecoveryStep &step) {
            using Action = rename::RecoveryStep::Action;
            left |= step.action == Action::LeftInLimbo;
            unreachable |= step.action == Action::Unreachable;
            console.say(recoveryLine(step));
            rename::recordRecoveryStep(step);
        });
    if (steps.isEmpty())
        console.say(QStringLiteral("nothing in limbo"));
    return left ? kLeftInLimbo : unreachable ? kRolledBack : kRenamed;
}

QStringList everySection()
{
    return db::IniFile::load(db::connectionsFilePath()).sectionNames();
}

enum class Mode { Codes, Batch, Recover };

// Sections are named without regard to case, as the connections file reads them; the first
// spelling given is kept.
QStringList withoutRepeats(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names)
        if (!kept.contains(name, Qt::CaseInsensitive))
            kept << name;
    return kept;
}

std::optional<Mode> modeOf(const QCommandLineParser &parser)
{
    const bool codes = parser.isSet(QStringLiteral("old")) || parser.isSet(QStringLiteral("new"));
    if (parser.isSet(QStringLiteral("recover"))) {
        if (codes || parser.isSet(QStringLiteral("batch"))) {
            printUsageError(QStringLiteral("--recover goes without --old, --new and --batch"));
            return std::nullopt;
        }
        return Mode::Recover;
    }
    if (parser.isSet(QStringLiteral("batch"))) {
        if (codes) {
            printUsageError(QStringLiteral("--batch goes without --old and --new"));
            return std::nullopt;
        }
        return Mode::Batch;
    }
    if (!parser.isSet(QStringLiteral("old")) || !parser.isSet(QStringLiteral("new"))) {
        printUsageError(QStringLiteral("both --old and --new are needed"));
        return std::nullopt;
    }
    return Mode::Codes;
}

// Ctrl+C or SIGTERM while it lives: the run under way is stopped, its running statements
// cancelled, and it rolls back.
class StopOnSignals {
  public:
    StopOnSignals()
    {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        db::leaveSignalsToProgram();
    }
    ~StopOnSignals()
    {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }

  private:
    rename::StopRelay relay_;
};

int runMode(Mode mode, const QCommandLineParser &parser, const QStringList &connections, bool dryRun)
{
    if (mode == Mode::Recover)
        return recover(connections.isEmpty() ? everySection() : connections, dryRun);
    PairsRequest request;
    if (mode == Mode::Batch) {
        request.path = parser.value(QStringLiteral("batch"));
        const std::optional<QByteArray> file = readFile(request.path);
        if (!file)
            return kUsage;
        rename::Batch batch = rename::parseBatch(*file);
        request.pairs = batch.pairs;
        request.problems = batch.problems;
    } else {
        // Exactly as typed: no trimming, no comment, no second line.
        request.pairs = {{0, parser.value(QStringLiteral("old")), parser.value(QStringLiteral("new"))}};
        // The single rename checks them in the window's words; a run over several, as a batch.
        request.problems = rename::checkPairs(request.pairs);
    }
    if (connections.size() > 1)
        return runChain(request, dryRun, connections);
    const QString section = connections.isEmpty() ? QStringLiteral("Vondal") : connections.first();
    if (mode == Mode::Batch)
        return runBatch(request, dryRun, section);
    return runOne(request, dryRun, section);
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
                                     "the databases given with --connection (default: every section); with "
                                     "--dry-run, only say what it would do.")});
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
        return kShown;
    }
    if (parser.isSet(version)) {
        std::printf("EmpCode %s\n", VONDAL_VERSION);
        return kShown;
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
    const QStringList connections = withoutRepeats(parser.values(QStringLiteral("connection")));
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    const std::optional<Mode> mode = modeOf(parser);
    if (!mode)
        return kUsage;
    const StopOnSignals stopping;
    const int code = runMode(*mode, parser, connections, dryRun);
    db::shutDownDrivers();
    return code;
}

} // namespace vondal::cli
