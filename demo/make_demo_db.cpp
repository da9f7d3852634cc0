// Creates the demo shop database for the embedded engine and a connections file pointing at it:
//   make-demo-db DATABASE_FILE CONNECTIONS_FILE
#include "fixture/database_fixture.h"
#include "fixture/settings_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make-demo-db DATABASE_FILE CONNECTIONS_FILE\n");
        return 2;
    }
    const QString database = QFileInfo(args[1]).absoluteFilePath();
    const QString connections = QFileInfo(args[2]).absoluteFilePath();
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
