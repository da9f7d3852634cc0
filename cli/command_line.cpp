#include "command_line.h"

#include "command.h"
#include "commands/commands.h"
#include "db/driver_loader.h"
#include "exit_codes.h"
#include "help_text.h"
#include "operator_language.h"
#include "rename/run/outcome.h"
#include "terminal_output.h"
#include "usage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringDecoder>

#include <optional>
#include <variant>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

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

// The option's first name, as the commands name it, for any of its names.
QString longName(const QString &name)
{
    for (const OptionHelp &option : commandLineOptions())
        if (option.names.contains(name))
            return option.names.first();
    return name;
}

// Only --connection may be given more than once (a chain's members): any other option given twice
// would quietly keep one of its values.
std::optional<QString> optionGivenTwice(const QCommandLineParser &parser)
{
    QStringList seen;
    for (const QString &name : parser.optionNames()) {
        const QString option = longName(name);
        if (option == QLatin1String("connection"))
            continue;
        if (seen.contains(option))
            return Text::tr("%1 只能給一次..!").arg(spelled(option));
        seen << option;
    }
    return std::nullopt;
}

// A run is named by its id or the id's beginning: an empty one would be the beginning of every id.
std::optional<QString> emptyRunId(const QCommandLineParser &parser)
{
    for (const char *option : {"undo", "finish"})
        if (parser.isSet(QLatin1String(option)) && parser.value(QLatin1String(option)).trimmed().isEmpty())
            return Text::tr("--%1 需要一次執行的代號..!").arg(QLatin1String(option));
    return std::nullopt;
}

// The command the options ask for, or why they ask for none or several: the one place where
// options that do not go together are refused, before anything runs.
std::variant<const Command *, QString> commandOf(const QCommandLineParser &parser)
{
    QList<const Command *> given;
    for (const std::unique_ptr<Command> &command : commands())
        if (!command->option().isEmpty() && parser.isSet(command->option()))
            given << command.get();
    if (given.size() > 1)
        return Text::tr("%1 不可與 %2 同用..!").arg(spelled(given[0]->option()), spelled(given[1]->option()));
    const Command *command = given.isEmpty() ? commands().back().get() : given.first();
    const QString own = command->option().isEmpty() ? spelled(QStringLiteral("old")) : spelled(command->option());
    for (const QString &name : parser.optionNames()) {
        const QString option = longName(name);
        if (option != command->option() && !command->others().contains(option))
            return Text::tr("%1 不可與 %2 同用..!").arg(spelled(name), own);
    }
    if (!command->takesArgument() && !parser.positionalArguments().isEmpty())
        return Text::tr("多餘的參數「%1」..!").arg(parser.positionalArguments().first());
    if (command->option().isEmpty() && (!parser.isSet(QStringLiteral("old")) || !parser.isSet(QStringLiteral("new"))))
        return Text::tr("需要 --old 與 --new 兩者..!");
    return command;
}

int runCommand(const Command &command, const QCommandLineParser &parser, const QStringList &connections,
               const RunStoppably &runStoppably)
{
    if (!command.stoppable())
        return command.run(parser, connections);
    return runStoppably([&] { return command.run(parser, connections); });
}

// What went wrong in the arguments, in the operator's language where it can be told apart: an
// unknown option, or one that takes a value given last, without it.
QString parseErrorText(const QCommandLineParser &parser, const QStringList &arguments)
{
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        return Text::tr("不認得的選項 %1..!").arg(spelled(name));
    }
    if (arguments.size() > 1)
        for (const OptionHelp &option : commandLineOptions())
            for (const QString &name : option.names)
                if (!option.valueName.isEmpty() && arguments.last() == spelled(name))
                    return Text::tr("%1 缺少它的值..!").arg(arguments.last());
    return parser.errorText();
}

// The program never makes up a character: an argument that is not UTF-8 would reach the database
// with a replacement character in it.
std::optional<QString> argumentNotText(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(utf8(QByteArrayView(argv[i])));
        if (!utf8.hasError())
            continue;
        // Shown as its bytes: ASCII as it is, the rest in hexadecimal.
        QString shown;
        for (const char c : QByteArrayView(argv[i]))
            shown += c > 0x20 && c < 0x7f ? QString(QLatin1Char(c))
                                          : QStringLiteral("\\x%1").arg(static_cast<uchar>(c), 2, 16, QLatin1Char('0'));
        return Text::tr("第 %1 個參數「%2」不是有效的 UTF-8 文字..!").arg(i).arg(shown);
    }
    return std::nullopt;
}

int runParsed(QCommandLineParser &parser, const QCoreApplication &application, const RunStoppably &runStoppably)
{
    for (const OptionHelp &option : commandLineOptions())
        parser.addOption(QCommandLineOption(option.names, QString(), option.valueName));
    if (!parser.parse(application.arguments())) {
        printUsage(parseErrorText(parser, application.arguments()));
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
    for (const auto &check : {optionGivenTwice, optionTakenAsValue, emptyRunId})
        if (const std::optional<QString> problem = check(parser)) {
            printUsage(*problem);
            return kUsage;
        }
    const QStringList connections = parser.values(QStringLiteral("connection"));
    if (const std::optional<QString> problem = sectionNamedTwice(connections)) {
        printUsage(*problem);
        return kUsage;
    }
    const std::variant<const Command *, QString> command = commandOf(parser);
    if (const QString *problem = std::get_if<QString>(&command)) {
        printUsage(*problem);
        return kUsage;
    }
    return runCommand(*std::get<const Command *>(command), parser, connections, runStoppably);
}

} // namespace

const std::vector<std::unique_ptr<Command>> &commands()
{
    static const std::vector<std::unique_ptr<Command>> all = [] {
        std::vector<std::unique_ptr<Command>> list;
        list.push_back(batchCommand());
        list.push_back(undoCommand());
        list.push_back(finishCommand());
        list.push_back(recoverCommand());
        list.push_back(checkCommand());
        list.push_back(historyCommand());
        list.push_back(listConnectionsCommand());
        list.push_back(renameCommand());
        return list;
    }();
    return all;
}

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

int runCommandLine(int argc, char **argv, const RunStoppably &runStoppably)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VONDAL_VERSION));
    useOperatorLanguage();
    QCommandLineParser parser;
    if (const std::optional<QString> problem = argumentNotText(argc, argv)) {
        printUsage(*problem);
        return kUsage;
    }
    try {
        return db::endDrivers(runParsed(parser, application, runStoppably));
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
