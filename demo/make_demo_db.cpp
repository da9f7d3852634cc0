// Creates the demo shop database and a connections file pointing at it:
//   make-demo-db [--replace] DATABASE CONNECTIONS_FILE
// Files that exist are kept unless --replace is given: a shop's real database or connections file
// named by mistake must not be lost.
#include "demo_database.h"

#include "db/connection_config.h"
#include "db/driver_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr const char *kUsage = "usage: make-demo-db [--replace] DATABASE CONNECTIONS_FILE\n";

constexpr const char *kHelp =
    "Creates a demo shop database for EmpCode and a connections file that points at it.\n"
    "\n"
    "  DATABASE          the database to create: a file, made by Firebird's embedded engine, or\n"
    "                    host:path (host/port:path), made by that Firebird server as the login\n"
    "                    that ISC_USER and ISC_PASSWORD name; an employee table with a few\n"
    "                    employees and tables that hold their codes in EMPLOYEE_ID and CHG_USER\n"
    "                    columns, text in code page 950 (Big5)\n"
    "  CONNECTIONS_FILE  a connections file whose [Vondal] section opens that database\n"
    "  --replace         replace the files if they exist; without it, existing files are kept\n"
    "                    and nothing is made (a server's database is never replaced)\n"
    "  --help            this text\n";

void say(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Builds the section that SqlConnection opens by default. The empty ServerCharSet makes TextCodec
// choose windows-950, the same code page the script is sent in. The three values go in through a
// single arg() call, so a "%1" inside a password is not taken for a placeholder.
QByteArray connectionsFileText(const QString &database, const vondal::demo::DemoLogin &login)
{
    return QStringLiteral("[Vondal]\n"
                          "DriverName=Interbase\n"
                          "Database=%1\n"
                          "RoleName=\n"
                          "User_Name=%2\n"
                          "Password=%3\n"
                          "ServerCharSet=\n"
                          "SQLDialect=3\n"
                          "BlobSize=-1\n"
                          "CommitRetain=False\n"
                          "WaitOnLocks=True\n"
                          "Interbase TransIsolation=ReadCommited\n"
                          "Trim Char=False\n")
        .arg(database, login.userName, login.password)
        .toUtf8();
}

// Exit codes: 0 made, 1 failed or refused to replace, 2 usage.
int make(const QString &database, bool onServer, const QString &connections)
{
    // The script is a Qt resource inside the program, so no separate file has to be shipped along
    // with it.
    QFile script(QStringLiteral(":/demo/demo_shop.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        say(stderr, QStringLiteral("the demo script is missing from the program\n"));
        return 1;
    }
    // The embedded engine checks no password; a server checks the login Firebird's own variables name.
    vondal::demo::DemoLogin login{qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")),
                                  qEnvironmentVariable("ISC_PASSWORD")};
    // Checked before anything is created; a local database goes on with an empty password.
    if (onServer && login.password.isEmpty()) {
        say(stderr, QStringLiteral("make-demo-db: a database on a server is made as a login: set ISC_USER and "
                                   "ISC_PASSWORD\n"));
        return 1;
    }
    try {
        // Only a local database needs its directory made here; a server's path means nothing on
        // this machine's disk.
        if (!onServer)
            QDir().mkpath(QFileInfo(database).absolutePath());
        // The database comes first: if its creation or the script fails, the connections file has
        // not been opened yet and an old one keeps its contents.
        vondal::demo::createDemoDatabase(database, login, QString::fromUtf8(script.readAll()));
        QDir().mkpath(QFileInfo(connections).absolutePath());
        QFile file(connections);
        const QByteArray text = connectionsFileText(database, login);
        // Truncate empties an existing connections file, which run() lets through only with
        // --replace. A short write counts as a failure too, and the throw ends in the handler
        // below with exit code 1.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            throw std::runtime_error("cannot write " + QFile::encodeName(connections).toStdString());
        // The connections file is where a real installation keeps its password.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const std::exception &error) {
        // createDemoDatabase() passes DbError texts on as UTF-8, so they are read back the same
        // way.
        say(stderr, QString::fromUtf8(error.what()) + u'\n');
        return 1;
    }
    say(stdout, QStringLiteral("demo database: %1\nconnections file: %2\n").arg(database, connections));
    return 0;
}

// Settles the arguments and the question of existing files before make() creates anything.
int run(const QStringList &arguments)
{
    QStringList args = arguments;
    // Help wins wherever it stands, even beside wrong arguments, and goes to standard output with
    // code 0; a usage error goes to standard error with code 2.
    if (args.contains(QStringLiteral("--help"))) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    // Takes the option out at any position, so that only the two paths remain to be counted.
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    // A leading dash marks an unknown or mistyped option, which must not become a file name.
    if (args.size() != 2 || args[0].startsWith(u'-') || args[1].startsWith(u'-')) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const bool onServer = vondal::db::reachedThroughServer(args[0]);
    // host:path has to stay as typed, since making it absolute would put the current directory in
    // front of the host. A local path is made absolute so that the connections file works from
    // whatever directory a program starts in.
    const QString database = onServer ? args[0] : QFileInfo(args[0]).absoluteFilePath();
    const QString connections = QFileInfo(args[1]).absoluteFilePath();
    // A server's database is left out because exists() looks at this machine's files only.
    for (const QString &path : onServer ? QStringList{connections} : QStringList{database, connections}) {
        if (!QFileInfo::exists(path))
            continue;
        // Without --replace the first existing file ends the run, and nothing has been removed by
        // then.
        if (!replace) {
            say(stderr,
                QStringLiteral("make-demo-db: %1 exists and is kept; nothing was made (--replace replaces it)\n")
                    .arg(path));
            return 1;
        }
        // Only the database is deleted beforehand, because creating it over an existing file is an
        // error. The connections file is overwritten later, in make().
        if (path == database && !QFile::remove(database)) {
            say(stderr, QStringLiteral("make-demo-db: cannot replace %1\n").arg(database));
            return 1;
        }
    }
    return make(database, onServer, connections);
}

} // namespace

int main(int argc, char **argv)
{
    // Declared outside the block so that it outlives the application object, which is destroyed
    // before endDrivers() runs.
    int exitCode = 0;
    {
        QCoreApplication application(argc, argv);
        // mid(1) drops the program's own name.
        exitCode = run(application.arguments().mid(1));
    }
    // The client library's threads end before the process does.
    return vondal::db::endDrivers(exitCode);
}
