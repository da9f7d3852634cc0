#include "command_line.h"

#include "check_report.h"
#include "console_reporter.h"
#include "db/channels.h"
#include "db/config_paths.h"
#include "db/connection_config.h"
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
#include "terminal_output.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <unistd.h>

#include <algorithm>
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

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

void printUsageError(const QString &why)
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
            line += u'\t' + Text::tr("略過：") + count.leftOut.join(QStringLiteral(" "));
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

// The journal's last attempts as a table, of the given sections only when there are any.
int printHistory(int count, const QStringList &sections)
{
    QList<SectionNames> wanted;
    for (const QString &section : sections)
        wanted.append({section, db::ConnectionConfig(QStringLiteral("SQLConnection1"), section).configuredDatabase()});
    const QList<HistoryLine> lines =
        historyLines(rename::journalRecords(), count, [&](const QList<rename::JournalRecord> &attempt) {
            return wanted.isEmpty() || std::any_of(wanted.begin(), wanted.end(), [&](const SectionNames &names) {
                       return namesSection(attempt, names);
                   });
        });
    writeText(stdout, historyTable(lines));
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
        printUsageError(Text::tr("無法讀取 %1：%2..!").arg(path, file.errorString()));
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
    bool merge = false; // histories may be merged (--merge)
};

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
        if (request.dryRun)
            return printDryRun(console, rename::countRowsToRename(console, channels, pair));
        rename::runRecordedRename(console, channels, pair);
        console.sayWhatChanged();
        return kRenamed;
    });
}

// The database's problems of the batch's pairs; a failure that met an earlier run's rows in limbo
// says how to resolve them.
void checkBatchAgainstDatabase(rename::Batch &batch, db::Channels &channels)
{
    try {
        rename::checkBatchAgainstDatabase(batch, channels.lookup);
    } catch (const db::DbError &error) {
        throw rename::withLimboHint(error, channels);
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
        checkBatchAgainstDatabase(batch, channels);
        if (!batch.problems.isEmpty()) {
            const QString problems = problemsText(batch.problems, request.path);
            console.say(problems);
            recordNotStarted(request,
                             {section, channels.connection.configuredDatabase(), {}, problems, clock.elapsed()},
                             rename::Outcome::Refused);
            return kRefused;
        }
        if (request.dryRun)
            return printDryRun(console, rename::countRowsToRename(channels, batch.pairs, &console));
        rename::runRecordedBatchRename(console, channels, batch.pairs);
        console.sayWhatChanged();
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
                                     const QStringList &names, qint64 elapsedMs)
{
    const QList<rename::ChainProblem> unreachable = rename::unreachableMembers(chain.members);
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
            if (const std::optional<int> unreachable =
                    refuseUnreachable(console, request, chain, names, clock.elapsed()))
                return *unreachable;
            problems = chainProblemLines(rename::checkChain(chain.members, request.pairs));
        }
        if (!problems.isEmpty()) {
            console.say(problems.join(u'\n'));
            recordNotStarted(request, {{}, names.join(u','), {}, problems.join(u'\n'), clock.elapsed()},
                             rename::Outcome::Refused);
            return kRefused;
        }
        if (request.dryRun) {
            for (rename::ChainMember &member : chain.members) {
                console.say(QStringLiteral("[%1]").arg(member.name));
                printDryRun(console, rename::countRowsToRename(*member.channels, request.pairs, &console));
            }
            return kRenamed;
        }
        rename::runRecordedChainRename(console, chain.members, request.pairs);
        console.sayWhatChanged();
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
        printUsageError(noSectionText());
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
    const QList<rename::RecoveryStep> steps =
        rename::recoverChain(chain.members, dryRun, [&](const rename::RecoveryStep &step) {
            using Action = rename::RecoveryStep::Action;
            left |= step.action == Action::LeftInLimbo;
            unreachable |= step.action == Action::Unreachable;
            console.say(recoveryLine(step));
            rename::recordRecoveryStep(step);
        });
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
        printUsageError(noSectionText());
        return kRolledBack;
    }
    QList<rename::InstallationCheck> checks;
    bool renamable = true;
    for (const QString &name : names) {
        db::Channels channels(name);
        checks << rename::checkInstallation(name, channels);
        renamable &= checks.last().renamable();
    }
    writeText(stdout, checkReport(checks, isatty(STDOUT_FILENO) == 1));
    return renamable ? kRenamed : kRolledBack;
}

enum class Mode { Codes, Batch, Recover };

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

// Whether a text is one of the program's options as typed on the command line.
bool spellsAnOption(const QString &text)
{
    for (const OptionHelp &option : commandLineOptions())
        for (const QString &name : option.names) {
            const QString spelled = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            if (text == spelled || text.startsWith(spelled + u'='))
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

std::optional<Mode> modeOf(const QCommandLineParser &parser)
{
    const bool codes = parser.isSet(QStringLiteral("old")) || parser.isSet(QStringLiteral("new"));
    if (parser.isSet(QStringLiteral("recover"))) {
        if (codes || parser.isSet(QStringLiteral("batch"))) {
            printUsageError(Text::tr("--recover 不可與 --old、--new 或 --batch 同用..!"));
            return std::nullopt;
        }
        return Mode::Recover;
    }
    if (parser.isSet(QStringLiteral("batch"))) {
        if (codes) {
            printUsageError(Text::tr("--batch 不可與 --old 或 --new 同用..!"));
            return std::nullopt;
        }
        return Mode::Batch;
    }
    if (!parser.isSet(QStringLiteral("old")) || !parser.isSet(QStringLiteral("new"))) {
        printUsageError(Text::tr("需要 --old 與 --new 兩者..!"));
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
    request.dryRun = dryRun;
    request.merge = parser.isSet(QStringLiteral("merge"));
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
        return runChain(request, connections);
    const QString section = connections.isEmpty() ? QStringLiteral("Vondal") : connections.first();
    if (mode == Mode::Batch)
        return runBatch(request, section);
    return runOne(request, section);
}

// What went wrong in the arguments, in the operator's language where it can be told apart.
QString parseErrorText(const QCommandLineParser &parser)
{
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        return Text::tr("不認得的選項 %1..!")
            .arg((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    }
    return parser.errorText();
}

std::optional<int> historyCount(const QCommandLineParser &parser)
{
    const QStringList count = parser.positionalArguments();
    bool ok = true;
    const int n = count.isEmpty() ? 20 : count.first().toInt(&ok);
    if (!ok || n <= 0 || count.size() > 1) {
        printUsageError(Text::tr("--history 只接受一個正整數..!"));
        return std::nullopt;
    }
    return n;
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

std::optional<QString> windowConnection(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--connection")
            return i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QStringLiteral("Vondal");
        if (argument.startsWith("--connection="))
            return QString::fromLocal8Bit(argument.mid(13));
    }
    return std::nullopt;
}

int runCommandLine(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VONDAL_VERSION));
    useOperatorLanguage();
    QCommandLineParser parser;
    for (const OptionHelp &option : commandLineOptions())
        parser.addOption(QCommandLineOption(option.names, QString(), option.valueName));
    if (!parser.parse(application.arguments())) {
        printUsageError(parseErrorText(parser));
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
        printUsageError(*problem);
        return kUsage;
    }
    const QStringList connections = parser.values(QStringLiteral("connection"));
    if (const std::optional<QString> problem = sectionNamedTwice(connections)) {
        printUsageError(*problem);
        return kUsage;
    }
    if (parser.isSet(QStringLiteral("list-connections"))) {
        for (const QString &section : everySection())
            writeText(stdout, section + u'\n');
        return kShown;
    }
    if (parser.isSet(QStringLiteral("check"))) {
        const int code = checkSections(connections.isEmpty() ? everySection() : connections);
        db::shutDownDrivers();
        return code;
    }
    if (parser.isSet(QStringLiteral("history"))) {
        const std::optional<int> count = historyCount(parser);
        return count ? printHistory(*count, connections) : kUsage;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printUsageError(Text::tr("多餘的參數「%1」..!").arg(parser.positionalArguments().first()));
        return kUsage;
    }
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
