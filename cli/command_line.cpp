#include "command_line.h"

#include "check_report.h"
#include "console_reporter.h"
#include "db/at_once.h"
#include "db/channels.h"
#include "db/config_paths.h"
#include "db/connection_config.h"
#include "db/connection_opening.h"
#include "db/driver_loader.h"
#include "db/ini_file.h"
#include "db/section_problem.h"
#include "exit_codes.h"
#include "help_text.h"
#include "history_table.h"
#include "operator_language.h"
#include "rename/batch.h"
#include "rename/catalog_name.h"
#include "rename/chain_recovery.h"
#include "rename/chain_rename.h"
#include "rename/dry_run.h"
#include "rename/installation_check.h"
#include "rename/journal.h"
#include "rename/limbo_hint.h"
#include "rename/messages.h"
#include "rename/outcome.h"
#include "rename/recorded_rename.h"
#include "rename/run_description.h"
#include "rename/stop_request.h"
#include "rename/stoppable.h"
#include "run_report.h"
#include "terminal_output.h"
#include "undo_plan.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <variant>

namespace vondal::cli {
namespace {

volatile std::sig_atomic_t stoppedBy = 0;

void onSignal(int number)
{
    stoppedBy = number;
    rename::requestStop();
}

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

void printUsage(const QString &why)
{
    writeText(stderr, QStringLiteral("EmpCode: %1\n%2\n").arg(why, Text::tr("用法請見 EmpCode --help..!")));
}

int printDryRun(ConsoleReporter &console, const QList<rename::RowsToRename> &counts)
{
    qint64 total = 0;
    for (const rename::RowsToRename &count : counts) {
        // What the statement would set off, or why the column would be left out, follows the count.
        QString line =
            QStringLiteral("%1\t%2\t%3").arg(count.column, rename::readableCatalogName(count.table)).arg(count.rows);
        if (!count.triggers.isEmpty())
            line += u'\t' + Text::tr("觸發程序：") + count.triggers.join(QStringLiteral(", "));
        if (!count.leftOut.isEmpty())
            line += u'\t' + count.leftOut.join(QStringLiteral(" ")); // each reason ends in 略過..!
        console.say(line);
        total += count.rows;
    }
    console.say(Text::tr("合計\t\t%1").arg(total));
    return kRenamed;
}

// A section of the connections file as the journal may name it.
struct SectionNames {
    QString section;
    QString database; // as configured: records of older versions name only this
};

// Whether an attempt's records name the section: by the section they were run in, among the
// sections of a run over several, or (records of older versions) by its database.
bool namesSection(const QList<rename::JournalRecord> &attempt, const SectionNames &names)
{
    for (const rename::JournalRecord &record : attempt) {
        if (record.connection.compare(names.section, Qt::CaseInsensitive) == 0 ||
            (record.connection.isEmpty() && record.database.split(u',').contains(names.section, Qt::CaseInsensitive)))
            return true;
        if (record.connection.isEmpty() && !names.database.isEmpty() && record.database == names.database)
            return true;
    }
    return false;
}

QList<SectionNames> namesOf(const QStringList &sections)
{
    QList<SectionNames> wanted;
    for (const QString &section : sections)
        wanted.append({section, db::ConnectionConfig(QStringLiteral("SQLConnection1"), section).configuredDatabase()});
    return wanted;
}

// The journal's last attempts as a table, of the given sections only when there are any.
int printHistory(int count, const QStringList &sections)
{
    const QList<SectionNames> wanted = namesOf(sections);
    rename::JournalFromEnd journal;
    const QList<HistoryLine> lines =
        recentHistoryLines(journal, count, [&](const QList<rename::JournalRecord> &attempt) {
            return wanted.isEmpty() || std::any_of(wanted.begin(), wanted.end(), [&](const SectionNames &names) {
                       return namesSection(attempt, names);
                   });
        });
    writeText(stdout, historyTable(lines));
    return kShown;
}

// The one attempt whose id begins with `prefix`, of the given sections only when there are any;
// none, said as a usage error, when no attempt or several have such an id.
std::optional<QList<rename::JournalRecord>> attemptById(const QList<rename::JournalRecord> &records,
                                                        const QString &prefix, const QStringList &sections)
{
    const QList<SectionNames> wanted = namesOf(sections);
    QList<QList<rename::JournalRecord>> found = attemptsWithId(records, prefix);
    found.removeIf([&](const QList<rename::JournalRecord> &attempt) {
        return !wanted.isEmpty() && std::none_of(wanted.begin(), wanted.end(), [&](const SectionNames &names) {
            return namesSection(attempt, names);
        });
    });
    if (found.isEmpty()) {
        printUsage(Text::tr("日誌中沒有執行 %1..!").arg(printable(prefix)));
        return std::nullopt;
    }
    if (found.size() > 1) {
        QStringList ids;
        for (const QList<rename::JournalRecord> &attempt : found)
            ids << attemptId(attempt);
        printUsage(Text::tr("%1 符合 %2 次執行（%3），請多給幾個字..!")
                       .arg(printable(prefix))
                       .arg(found.size())
                       .arg(ids.join(QStringLiteral(", "))));
        return std::nullopt;
    }
    return found.first();
}

// One attempt whole, by its id or the id's beginning.
int printRun(const QString &prefix, const QStringList &sections)
{
    const std::optional<QList<rename::JournalRecord>> attempt = attemptById(rename::journalRecords(), prefix, sections);
    if (!attempt)
        return kUsage;
    writeText(stdout, runReport(*attempt));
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
            console.say(rename::messages::allRolledBack());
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
        printUsage(Text::tr("無法讀取 %1：%2..!").arg(path, file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// The codes as given: a batch file's pairs, or --old and --new kept exactly as typed.
struct PairsRequest {
    QList<rename::CodePair> pairs;
    QList<rename::PairProblem> problems; // of the codes alone
    QString path;                        // the batch file, to locate its problems
    bool dryRun = false;
    bool merge = false;             // histories may be merged (--merge)
    const UndoPlan *undo = nullptr; // the run this one takes back (--undo)
};

// An undo's word on the rows it moves beyond those the run it takes back changed.
void sayLaterRows(ConsoleReporter &console, const PairsRequest &request, const QList<RowsMoved> &moved)
{
    if (!request.undo)
        return;
    for (const QString &line : laterRowLines(*request.undo, moved))
        console.say(line);
}

QList<RowsMoved> movedBy(const QList<rename::RowsToRename> &counts, const QString &database = QString())
{
    QList<RowsMoved> moved;
    for (const rename::RowsToRename &count : counts)
        moved.append({database, count.column, rename::readableCatalogName(count.table),
                      static_cast<quint64>(std::max<qint64>(count.rows, 0))});
    return moved;
}

// Records a rename that ended before it began; a dry run is no attempt to rename.
void recordNotStarted(const PairsRequest &request, rename::NotStarted run, rename::Outcome outcome)
{
    if (request.dryRun)
        return;
    run.pairs = request.pairs;
    rename::recordNotStarted(run, outcome);
}

// A section that cannot be used is named, with its file, before any connection is tried.
std::optional<int> refuseUnusableSections(ConsoleReporter &console, const PairsRequest &request,
                                          const QStringList &sections)
{
    QStringList problems;
    for (const QString &section : sections)
        if (const std::optional<QString> problem = db::sectionProblem(section))
            problems << *problem;
    if (problems.isEmpty())
        return std::nullopt;
    console.say(problems.join(u'\n'));
    recordNotStarted(
        request,
        {sections.size() == 1 ? sections.first() : QString(), sections.join(u','), {}, problems.join(u'\n'), 0},
        rename::Outcome::RolledBack);
    return kRolledBack;
}

int runOne(const PairsRequest &request, const QString &section)
{
    const rename::CodePair &pair = request.pairs.first();
    ConsoleReporter console;
    console.setHistoryMergeAllowed(request.merge);
    if (const std::optional<int> refused = refuseUnusableSections(console, request, {section}))
        return *refused;
    db::Channels channels(section);
    return exitCodeOf(console, [&] {
        if (request.dryRun) {
            const QList<rename::RowsToRename> counts = rename::countRowsToRename(console, channels, pair);
            sayLaterRows(console, request, movedBy(counts));
            return printDryRun(console, counts);
        }
        rename::runRecordedRename(console, channels, pair);
        console.sayWhatChanged();
        sayLaterRows(console, request, console.moved());
        return kRenamed;
    });
}

// The database's problems of the batch's pairs; a failure that met an earlier run's rows in limbo
// says how to resolve them.
void checkBatchAgainstDatabase(rename::Batch &batch, db::Channels &channels)
{
    rename::runStoppably({&channels.connection}, [&](const rename::RunStop &stop) {
        try {
            rename::checkBatchAgainstDatabase(batch, channels.lookup);
        } catch (const db::DbError &error) {
            stop.throwIfStopped();
            throw rename::withLimboHint(error, channels);
        }
    });
}

// Checks before a run's transaction: a stop or an error there ends the run that had begun, and
// the journal says so (a dry run is no attempt to rename).
void recordingWhatEnds(const PairsRequest &request, rename::NotStarted run, const QElapsedTimer &clock,
                       const std::function<void()> &checks)
{
    try {
        checks();
    } catch (...) {
        const rename::RunEnd end = rename::runEndOf(std::current_exception());
        run.detail = end.outcome == rename::Outcome::Interrupted ? QStringLiteral("stopped by a signal") : end.detail;
        run.durationMs = clock.elapsed();
        recordNotStarted(request, run, end.outcome);
        throw;
    }
}

// Every problem of the batch, its file's and the database's, in one report; nothing runs unless
// there are none.
int runBatch(const PairsRequest &request, const QString &section)
{
    QElapsedTimer clock;
    clock.start();
    ConsoleReporter console;
    console.setHistoryMergeAllowed(request.merge);
    if (const std::optional<int> refused = refuseUnusableSections(console, request, {section}))
        return *refused;
    db::Channels channels(section);
    return exitCodeOf(console, [&] {
        rename::Batch batch{request.pairs, request.problems};
        recordingWhatEnds(request, {section, channels.connection.configuredDatabase(), {}, {}, 0}, clock,
                          [&] { checkBatchAgainstDatabase(batch, channels); });
        if (!batch.problems.isEmpty()) {
            const QString problems = problemsText(batch.problems, request.path);
            console.say(problems);
            recordNotStarted(request,
                             {section, channels.connection.configuredDatabase(), {}, problems, clock.elapsed()},
                             rename::Outcome::Refused);
            return kRefused;
        }
        if (request.dryRun) {
            const QList<rename::RowsToRename> counts = rename::countRowsToRename(channels, batch.pairs, &console);
            sayLaterRows(console, request, movedBy(counts));
            return printDryRun(console, counts);
        }
        rename::runRecordedBatchRename(console, channels, batch.pairs);
        console.sayWhatChanged();
        sayLaterRows(console, request, console.moved());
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
    // Every member detached at once: each detach waits on its server.
    ~Chain()
    {
        (void)db::atOnce(static_cast<qsizetype>(channels.size()),
                         [&](qsizetype i) { channels[static_cast<size_t>(i)].connection.close(); });
    }
    Chain(const Chain &) = delete;
    Chain &operator=(const Chain &) = delete;
    QList<db::SqlConnection *> connections()
    {
        QList<db::SqlConnection *> all;
        for (db::Channels &member : channels)
            all << &member.connection;
        return all;
    }
};

QStringList chainProblemLines(const QList<rename::ChainProblem> &problems)
{
    QStringList lines;
    for (const rename::ChainProblem &problem : problems)
        lines << (problem.database.isEmpty() ? problem.text : problem.database + QStringLiteral(": ") + problem.text);
    return lines;
}

// Every database must answer before any code is checked: a code missing from those that did may
// be in one that did not.
std::optional<int> refuseUnreachable(ConsoleReporter &console, const PairsRequest &request, Chain &chain,
                                     const QStringList &names, qint64 elapsedMs, const rename::RunStop &stop)
{
    const QList<rename::ChainProblem> unreachable = rename::unreachableMembers(chain.members);
    stop.throwIfStopped(); // a stop gave up on the openings: no database is to blame
    if (unreachable.isEmpty())
        return std::nullopt;
    QStringList which;
    for (const rename::ChainProblem &problem : unreachable)
        which << problem.database;
    const QString text = (chainProblemLines(unreachable)
                          << Text::tr("無法連上 %1，未檢查代號，資料未變更..!").arg(which.join(QStringLiteral(", "))))
                             .join(u'\n');
    console.say(text);
    recordNotStarted(request, {{}, names.join(u','), {}, text, elapsedMs}, rename::Outcome::RolledBack);
    return kRolledBack;
}

// Every problem in every database first; then one transaction over all of them.
int runChain(const PairsRequest &request, const QStringList &names)
{
    QElapsedTimer clock;
    clock.start();
    ConsoleReporter console;
    console.setHistoryMergeAllowed(request.merge);
    if (const std::optional<int> refused = refuseUnusableSections(console, request, names))
        return *refused;
    Chain chain(names);
    return exitCodeOf(console, [&] {
        QStringList problems;
        if (!request.problems.isEmpty()) {
            problems << problemsText(request.problems, request.path);
        } else {
            std::optional<int> unreachable;
            recordingWhatEnds(request, {{}, names.join(u','), {}, {}, 0}, clock, [&] {
                rename::runStoppably(chain.connections(), [&](const rename::RunStop &stop) {
                    unreachable = refuseUnreachable(console, request, chain, names, clock.elapsed(), stop);
                    if (!unreachable)
                        problems = chainProblemLines(rename::checkChain(chain.members, request.pairs));
                });
            });
            if (unreachable)
                return *unreachable;
        }
        if (!problems.isEmpty()) {
            console.say(problems.join(u'\n'));
            recordNotStarted(request, {{}, names.join(u','), {}, problems.join(u'\n'), clock.elapsed()},
                             rename::Outcome::Refused);
            return kRefused;
        }
        if (request.dryRun) {
            QList<RowsMoved> moved;
            for (rename::ChainMember &member : chain.members) {
                console.say(QStringLiteral("[%1]").arg(member.name));
                const QList<rename::RowsToRename> counts =
                    rename::countRowsToRename(*member.channels, request.pairs, &console);
                moved += movedBy(counts, member.name);
                printDryRun(console, counts);
            }
            sayLaterRows(console, request, moved);
            return kRenamed;
        }
        rename::runRecordedChainRename(console, chain.members, request.pairs);
        console.sayWhatChanged();
        sayLaterRows(console, request, console.moved());
        return kRenamed;
    });
}

// Why no section can be looked at: the file's own problem, or that it holds none.
QString noSectionText()
{
    if (const std::optional<QString> problem = db::connectionsFileProblem())
        return *problem;
    return Text::tr("沒有可查看的資料庫：%1 中沒有任何連線設定..!")
        .arg(QDir::toNativeSeparators(db::connectionsFilePath()));
}

QString recoveryLine(const rename::RecoveryStep &step)
{
    using Action = rename::RecoveryStep::Action;
    if (step.action == Action::Unreachable)
        return Text::tr("%1：無法查看：%2").arg(step.database, step.reason);
    const QString what = step.action == Action::Committed ? (step.dryRun ? Text::tr("將提交") : Text::tr("已提交"))
                         : step.action == Action::RolledBack ? (step.dryRun ? Text::tr("將撤銷") : Text::tr("已撤銷"))
                                                             : Text::tr("仍未決");
    return Text::tr("%1：交易 %2 %3：%4（%5）")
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
        printUsage(noSectionText());
        return kRolledBack;
    }
    ConsoleReporter console;
    bool left = false, unreachable = false;
    QStringList usable;
    for (const QString &name : names) {
        if (const std::optional<QString> problem = db::sectionProblem(name)) {
            console.say(recoveryLine({name, 0, {}, {}, rename::RecoveryStep::Action::Unreachable, dryRun, *problem}));
            unreachable = true;
        } else {
            usable << name;
        }
    }
    Chain chain(usable);
    rename::RecoveryRecorder recorder;
    QList<rename::RecoveryStep> steps;
    try {
        rename::runStoppably(chain.connections(), [&](const rename::RunStop &stop) {
            steps = rename::recoverChain(chain.members, dryRun, [&](const rename::RecoveryStep &step) {
                using Action = rename::RecoveryStep::Action;
                // A database a stop cut off is not out of reach; what was resolved is said and
                // recorded before the stop ends the recovery.
                if (step.action == Action::Unreachable)
                    stop.throwIfStopped();
                // A dry run that would resolve anything leaves it in limbo until it is run for real.
                left |= step.action == Action::LeftInLimbo || (step.dryRun && step.action != Action::Unreachable);
                unreachable |= step.action == Action::Unreachable;
                console.say(recoveryLine(step));
                recorder.record(step);
                stop.throwIfStopped();
            });
        });
    } catch (const rename::Interrupted &) {
        console.say(Text::tr("已停止：之後的未決交易未處理..!"));
        return exitCodeFor(rename::Outcome::Interrupted, stoppedBy);
    }
    if (steps.isEmpty() && !unreachable)
        console.say(Text::tr("沒有未決的交易..!"));
    return left ? kLeftInLimbo : unreachable ? kRolledBack : kRenamed;
}

QStringList everySection()
{
    return db::IniFile::load(db::connectionsFilePath()).sectionNames();
}

// Each section's database looked at, changing nothing. 0: a rename can run in every one; 1: not.
int checkSections(const QStringList &names)
{
    if (names.isEmpty()) {
        printUsage(noSectionText());
        return kRolledBack;
    }
    QList<rename::InstallationCheck> checks;
    bool renamable = true;
    try {
        for (const QString &name : names) {
            db::Channels channels(name);
            rename::runStoppably({&channels.connection},
                                 [&](const rename::RunStop &) { checks << rename::checkInstallation(name, channels); });
            renamable &= checks.last().renamable();
        }
    } catch (const rename::Interrupted &) {
        writeText(stderr, Text::tr("已停止，檢查未完成..!") + u'\n');
        return exitCodeFor(rename::Outcome::Interrupted, stoppedBy);
    }
    writeText(stdout, checkReport(checks, isatty(STDOUT_FILENO) == 1));
    return renamable ? kRenamed : kRolledBack;
}

// Sections are named without regard to case, as the connections file reads them: one named twice,
// in any spelling, is most likely another shop mistyped, and a chain must not quietly lose it.
std::optional<QString> sectionNamedTwice(const QStringList &names)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (names[i].compare(names[j], Qt::CaseInsensitive) == 0)
                return Text::tr("--connection %1 與 --connection %2 是同一節..!").arg(names[j], names[i]);
    return std::nullopt;
}

// An option's name as typed on the command line: "-h", "--old".
QString spelled(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Whether a text is one of the program's options as typed on the command line.
bool spellsAnOption(const QString &text)
{
    for (const OptionHelp &option : commandLineOptions())
        for (const QString &name : option.names) {
            if (text == spelled(name) || text.startsWith(spelled(name) + u'='))
                return true;
        }
    return false;
}

// An option followed by another option took it as its value: "--new --dry-run" would rename to
// the code "--dry-run" where the operator asked to look.
std::optional<QString> optionTakenAsValue(const QCommandLineParser &parser)
{
    for (const OptionHelp &option : commandLineOptions()) {
        if (option.valueName.isEmpty())
            continue;
        for (const QString &value : parser.values(option.names.first()))
            if (spellsAnOption(value))
                return Text::tr("--%1 缺少它的值（「%2」是一個選項）..!").arg(option.names.first(), value);
    }
    return std::nullopt;
}

// What each command is given by, and the options that may go with it: any other beside it is a
// usage error, never obeyed in part.
struct Command {
    QString option;     // empty: the rename by --old and --new
    QStringList others; // the options it takes besides its own
    bool positional;    // takes an argument that is not an option (--history's count)
};

const QList<Command> &commands()
{
    static const QList<Command> list{
        {QStringLiteral("list-connections"), {}, false},
        {QStringLiteral("check"), {QStringLiteral("connection")}, false},
        {QStringLiteral("history"), {QStringLiteral("connection")}, true},
        {QStringLiteral("recover"), {QStringLiteral("connection"), QStringLiteral("dry-run")}, false},
        {QStringLiteral("undo"), {QStringLiteral("dry-run"), QStringLiteral("merge")}, false},
        {QStringLiteral("batch"),
         {QStringLiteral("connection"), QStringLiteral("dry-run"), QStringLiteral("merge")},
         false},
        {QString(),
         {QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("connection"), QStringLiteral("dry-run"),
          QStringLiteral("merge")},
         false},
    };
    return list;
}

// The option's first name, as the commands name it, for any of its names.
QString longName(const QString &name)
{
    for (const OptionHelp &option : commandLineOptions())
        if (option.names.contains(name))
            return option.names.first();
    return name;
}

// The command the options ask for, or why they ask for none or several.
std::variant<Command, QString> commandOf(const QCommandLineParser &parser)
{
    QList<Command> given;
    for (const Command &command : commands())
        if (!command.option.isEmpty() && parser.isSet(command.option))
            given << command;
    if (given.size() > 1)
        return Text::tr("%1 不可與 %2 同用..!").arg(spelled(given[0].option), spelled(given[1].option));
    const Command command = given.isEmpty() ? commands().last() : given.first();
    const QString own = command.option.isEmpty() ? spelled(QStringLiteral("old")) : spelled(command.option);
    for (const QString &name : parser.optionNames()) {
        const QString option = longName(name);
        if (option != command.option && !command.others.contains(option))
            return Text::tr("%1 不可與 %2 同用..!").arg(spelled(name), own);
    }
    if (!command.positional && !parser.positionalArguments().isEmpty())
        return Text::tr("多餘的參數「%1」..!").arg(parser.positionalArguments().first());
    if (command.option.isEmpty() && (!parser.isSet(QStringLiteral("old")) || !parser.isSet(QStringLiteral("new"))))
        return Text::tr("需要 --old 與 --new 兩者..!");
    return command;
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

// Takes a run back: its pairs reversed, in its databases, through the rename's own runners.
int runUndo(const QString &prefix, bool dryRun, bool merge)
{
    const QList<rename::JournalRecord> records = rename::journalRecords();
    const std::optional<QList<rename::JournalRecord>> attempt = attemptById(records, prefix, {});
    if (!attempt)
        return kUsage;
    const std::variant<UndoPlan, QString> planned = planUndo(records, *attempt);
    if (const QString *refusal = std::get_if<QString>(&planned)) {
        writeText(stdout, printable(*refusal) + u'\n');
        return kRefused;
    }
    const UndoPlan &plan = std::get<UndoPlan>(planned);
    for (const QString &line : triggerLines(plan))
        writeText(stdout, printable(line) + u'\n');
    PairsRequest request;
    request.pairs = plan.pairs;
    request.problems = rename::checkPairs(request.pairs);
    request.dryRun = dryRun;
    request.merge = merge;
    request.undo = &plan;
    const rename::UndoingRun undoing(plan.id);
    if (plan.sections.size() > 1)
        return runChain(request, plan.sections);
    return plan.pairs.size() > 1 ? runBatch(request, plan.sections.first()) : runOne(request, plan.sections.first());
}

int runRename(const QString &command, const QCommandLineParser &parser, const QStringList &connections)
{
    PairsRequest request;
    request.dryRun = parser.isSet(QStringLiteral("dry-run"));
    request.merge = parser.isSet(QStringLiteral("merge"));
    if (command == QLatin1String("batch")) {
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
        return runChain(request, connections);
    const QString section = connections.isEmpty() ? QStringLiteral("Vondal") : connections.first();
    if (command == QLatin1String("batch"))
        return runBatch(request, section);
    return runOne(request, section);
}

// What --history is asked for: the last `count` attempts, or the attempt whose id begins with `run`.
struct HistoryRequest {
    int count = 20;
    QString run;
};

// A count is a number of up to six digits; a run is given by its id, as the table shows it, or the
// id's beginning.
std::optional<HistoryRequest> historyRequest(const QCommandLineParser &parser)
{
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty())
        return HistoryRequest{};
    static const QRegularExpression count(QStringLiteral("^[0-9]{1,6}$"));
    static const QRegularExpression run(QStringLiteral("^[0-9A-Fa-f-]+$"));
    const QString argument = arguments.first();
    if (arguments.size() == 1 && count.match(argument).hasMatch() && argument.toInt() > 0)
        return HistoryRequest{argument.toInt(), {}};
    if (arguments.size() == 1 && !count.match(argument).hasMatch() && run.match(argument).hasMatch())
        return HistoryRequest{0, argument};
    printUsage(Text::tr("--history 只接受一個正整數，或一次執行的代號..!"));
    return std::nullopt;
}

// The command's work, once its options are known to agree.
int runCommand(const Command &command, const QCommandLineParser &parser, const QStringList &connections)
{
    if (command.option == QLatin1String("list-connections")) {
        for (const QString &section : everySection())
            writeText(stdout, section + u'\n');
        return kShown;
    }
    if (command.option == QLatin1String("history")) {
        const std::optional<HistoryRequest> request = historyRequest(parser);
        if (!request)
            return kUsage;
        return request->run.isEmpty() ? printHistory(request->count, connections) : printRun(request->run, connections);
    }
    const StopOnSignals stopping;
    if (command.option == QLatin1String("check"))
        return checkSections(connections.isEmpty() ? everySection() : connections);
    if (command.option == QLatin1String("recover"))
        return recover(connections.isEmpty() ? everySection() : connections, parser.isSet(QStringLiteral("dry-run")));
    if (command.option == QLatin1String("undo"))
        return runUndo(parser.value(QStringLiteral("undo")), parser.isSet(QStringLiteral("dry-run")),
                       parser.isSet(QStringLiteral("merge")));
    return runRename(command.option, parser, connections);
}

// What went wrong in the arguments, in the operator's language where it can be told apart.
QString parseErrorText(const QCommandLineParser &parser)
{
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        return Text::tr("不認得的選項 %1..!").arg(spelled(name));
    }
    return parser.errorText();
}

int runParsed(QCommandLineParser &parser, const QCoreApplication &application)
{
    for (const OptionHelp &option : commandLineOptions())
        parser.addOption(QCommandLineOption(option.names, QString(), option.valueName));
    if (!parser.parse(application.arguments())) {
        printUsage(parseErrorText(parser));
        return kUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        writeText(stdout, helpText());
        return kShown;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        writeText(stdout, QStringLiteral("%1 %2\n").arg(commandName(), QStringLiteral(VONDAL_VERSION)));
        return kShown;
    }
    if (const std::optional<QString> problem = optionTakenAsValue(parser)) {
        printUsage(*problem);
        return kUsage;
    }
    const QStringList connections = parser.values(QStringLiteral("connection"));
    if (const std::optional<QString> problem = sectionNamedTwice(connections)) {
        printUsage(*problem);
        return kUsage;
    }
    const std::variant<Command, QString> command = commandOf(parser);
    if (const QString *problem = std::get_if<QString>(&command)) {
        printUsage(*problem);
        return kUsage;
    }
    return runCommand(std::get<Command>(command), parser, connections);
}

// The window's sections as given: each --connection's value, or null for one given none.
QList<std::optional<QString>> windowConnections(int argc, char **argv)
{
    QList<std::optional<QString>> given;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--connection") {
            // What follows is the toolkit's option (-platform) or ours, never a section's name.
            const bool valued = i + 1 < argc && argv[i + 1][0] != '-';
            given << (valued ? std::optional<QString>(QString::fromLocal8Bit(argv[++i])) : std::nullopt);
        } else if (argument.startsWith("--connection=")) {
            given << QString::fromLocal8Bit(argument.mid(13));
        }
    }
    return given;
}

} // namespace

bool wantsCommandLine(int argc, char **argv)
{
    // Anything else is left to the window's toolkit, which has options of its own (-platform);
    // --connection alone chooses the window's section.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        for (const OptionHelp &option : commandLineOptions())
            for (const QString &name : option.names) {
                const QByteArray spelled = (name.size() == 1 ? "-" : "--") + name.toLatin1();
                if (name != QLatin1String("connection") && (argument == spelled || argument.startsWith(spelled + '=')))
                    return true;
            }
    }
    return false;
}

void printUsageError(const QString &why)
{
    printUsage(why);
}

std::optional<QString> windowConnection(int argc, char **argv)
{
    const QList<std::optional<QString>> given = windowConnections(argc, argv);
    return given.isEmpty() ? std::nullopt : given.first();
}

std::optional<QString> windowConnectionProblem(int argc, char **argv)
{
    const QList<std::optional<QString>> given = windowConnections(argc, argv);
    if (given.size() > 1)
        return Text::tr("視窗只開啟一個資料庫：--connection 只能給一次..!");
    if (!given.isEmpty() && (!given.first() || given.first()->isEmpty()))
        return Text::tr("--connection 缺少它的值..!");
    return std::nullopt;
}

int runCommandLine(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VONDAL_VERSION));
    useOperatorLanguage();
    QCommandLineParser parser;
    try {
        return db::endDrivers(runParsed(parser, application));
    } catch (const std::exception &error) {
        // Not one of the run's own, which end in their exit codes: said, and the program ends in
        // order all the same.
        writeText(
            stderr,
            QStringLiteral("EmpCode: %1\n").arg(rename::unexpectedErrorText(QString::fromLocal8Bit(error.what()))));
    } catch (...) {
        writeText(stderr, QStringLiteral("EmpCode: %1\n").arg(rename::unexpectedErrorText(QStringLiteral("?"))));
    }
    return db::endDrivers(kRolledBack);
}

} // namespace vondal::cli
