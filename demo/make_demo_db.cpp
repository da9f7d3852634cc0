// Creates the demo shop database for the embedded engine and a connections file pointing at it:
//   make-demo-db [--replace] DATABASE_FILE CONNECTIONS_FILE
// Files that exist are kept unless --replace is given: a shop's real database or connections file
// named by mistake must not be lost.
#include "fixture/database_fixture.h"
#include "fixture/settings_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr const char *kUsage = "usage: make-demo-db [--replace] DATABASE_FILE CONNECTIONS_FILE\n";

constexpr const char *kHelp =
    "Creates a demo shop database for EmpCode and a connections file that points at it.\n"
    "\n"
    "  DATABASE_FILE     the database to create (Firebird, opened by the embedded engine):\n"
    "                    an employee table with a few employees and tables that hold their codes\n"
    "                    in EMPLOYEE_ID and CHG_USER columns, text in code page 950 (Big5)\n"
    "  CONNECTIONS_FILE  a connections file whose [Vondal] section opens that database\n"
    "  --replace         replace the files if they exist; without it, existing files are kept\n"
    "                    and nothing is made\n"
    "  --help            this text\n";

// Exit codes: 0 made, 1 failed or refused to replace, 2 usage.
int make(const QString &database, const QString &connections)
{
    QFile script(QStringLiteral(":/demo/demo_shop.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the demo script is missing from the program\n");
        return 1;
    }
    try {
        QDir().mkpath(QFileInfo(database).absolutePath());
        vondal::fixture::createDatabase(database, QString::fromUtf8(script.readAll()));
        vondal::fixture::ConnectionOptions options;
        options.database = database;
        options.password = QString(); // the embedded engine checks no password
        vondal::fixture::writeFile(connections, vondal::fixture::connectionsFileText(options).toUtf8());
        // The connections file is where a real installation keeps its password.
        QFile::setPermissions(connections, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("demo database: %s\nconnections file: %s\n", qPrintable(database), qPrintable(connections));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    if (args.contains(QStringLiteral("--help"))) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    if (args.size() != 2 || args[0].startsWith(u'-') || args[1].startsWith(u'-')) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString database = QFileInfo(args[0]).absoluteFilePath();
    const QString connections = QFileInfo(args[1]).absoluteFilePath();
    if (!replace) {
        for (const QString &path : {database, connections})
            if (QFileInfo::exists(path)) {
                std::fprintf(stderr, "make-demo-db: %s exists and is kept; nothing was made (--replace replaces it)\n",
                             qPrintable(path));
                return 1;
            }
    }
    return make(database, connections);
}
