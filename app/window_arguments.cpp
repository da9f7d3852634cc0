#include "window_arguments.h"

#include "db/section_problem.h"

#include <QCoreApplication>
#include <QList>

namespace vondal::app {
namespace {

// The window's sections as given: each --connection's value, or null for one given none.
QList<std::optional<QString>> windowConnections(const QStringList &arguments)
{
    QList<std::optional<QString>> given;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--connection")) {
            // What follows is the toolkit's option (-platform) or ours, never a section's name.
            const bool valued = i + 1 < arguments.size() && !arguments[i + 1].startsWith(u'-');
            given << (valued ? std::optional<QString>(arguments[++i]) : std::nullopt);
        } else if (argument.startsWith(QLatin1String("--connection="))) {
            given << argument.mid(13);
        }
    }
    return given;
}

// The first argument that is neither --connection nor its value.
std::optional<QString> unknownArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--connection")) {
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(u'-'))
                ++i;
        } else if (!argument.startsWith(QLatin1String("--connection="))) {
            return argument;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> windowConnection(const QStringList &arguments)
{
    const QList<std::optional<QString>> given = windowConnections(arguments);
    return given.isEmpty() ? std::nullopt : given.first();
}

std::optional<QString> windowConnectionProblem(const QStringList &arguments)
{
    const QList<std::optional<QString>> given = windowConnections(arguments);
    if (given.size() > 1)
        return QCoreApplication::translate("cli", "視窗只開啟一個資料庫：--connection 只能給一次..!");
    if (!given.isEmpty() && (!given.first() || given.first()->isEmpty()))
        return QCoreApplication::translate("cli", "--connection 缺少它的值..!");
    return std::nullopt;
}

std::optional<WindowRefusal> whyTheWindowCannotStart(const QStringList &arguments)
{
    if (const std::optional<QString> problem = windowConnectionProblem(arguments))
        return WindowRefusal{*problem};
    if (const std::optional<QString> unknown = unknownArgument(arguments))
        return WindowRefusal{
            QCoreApplication::translate("cli", "視窗不認得參數「%1」；命令列的選項請見 EmpCode --help..!")
                .arg(*unknown)};
    // A section asked for by name must exist: without --connection the window starts on [Vondal]
    // whatever the file holds, and says what is wrong at its first use.
    if (const std::optional<QString> section = windowConnection(arguments))
        if (const std::optional<QString> problem = db::sectionProblem(*section))
            return WindowRefusal{*problem, 1};
    return std::nullopt;
}

} // namespace vondal::app
