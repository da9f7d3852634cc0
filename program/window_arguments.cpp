#include "window_arguments.h"

#include <QCoreApplication>
#include <QList>

namespace vondal::program {
namespace {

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

std::optional<QString> windowConnection(int argc, char **argv)
{
    const QList<std::optional<QString>> given = windowConnections(argc, argv);
    return given.isEmpty() ? std::nullopt : given.first();
}

std::optional<QString> windowConnectionProblem(int argc, char **argv)
{
    const QList<std::optional<QString>> given = windowConnections(argc, argv);
    if (given.size() > 1)
        return QCoreApplication::translate("cli", "視窗只開啟一個資料庫：--connection 只能給一次..!");
    if (!given.isEmpty() && (!given.first() || given.first()->isEmpty()))
        return QCoreApplication::translate("cli", "--connection 缺少它的值..!");
    return std::nullopt;
}

} // namespace vondal::program
