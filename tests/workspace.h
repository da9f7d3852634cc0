// A temporary folder holding one test's databases and configuration, removed with it.
#pragma once

#include "fixture/database_fixture.h"
#include "fixture/firebird_server.h"
#include "fixture/settings_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <stdexcept>

namespace vondal::testing {

class Workspace {
  public:
    // Throws when the folder cannot be made: QVERIFY here would end only the constructor, and
    // the case would go on without a folder.
    Workspace()
    {
        if (!dir_.isValid())
            throw std::runtime_error("cannot make a temporary folder: " + dir_.errorString().toStdString());
    }

    QString path(const QString &name) const { return dir_.filePath(name); }
    QString connectionsFile() const { return path(QStringLiteral("dbxconnections.ini")); }

    QString makeDatabase(const QString &script, const QString &name = QStringLiteral("shop.fdb")) const
    {
        const QString file = path(name);
        fixture::createDatabase(file, script);
        return file;
    }

    // A database for the server to serve, made the way that server can open it (through it, for a
    // server of another engine version than the embedded one).
    QString makeServedDatabase(const fixture::FirebirdServer &server, const QString &script,
                               const QString &name = QStringLiteral("shop.fdb"),
                               const fixture::DatabaseOptions &options = {}) const
    {
        const QString file = path(name);
        server.createDatabase(file, script, options);
        return file;
    }

    // Makes a database where the tested engine keeps it and points the connection at it: a file the
    // embedded engine opens, or, given a server, one made through it and reached by its url.
    void placeDatabase(fixture::ConnectionOptions &connection, const fixture::FirebirdServer *server,
                       const QString &script, const QString &name = QStringLiteral("shop.fdb"),
                       const fixture::DatabaseOptions &options = {}) const
    {
        if (!server) {
            connection.database = path(name);
            fixture::createDatabase(connection.database, script, options);
            return;
        }
        connection.database = server->url(makeServedDatabase(*server, script, name, options));
        connection.password = fixture::FirebirdServer::password(server->version());
    }

    // Writes the connections file and points the per-user settings at it (drivers file: the
    // default one beside the executable unless given).
    void useConnection(fixture::ConnectionOptions options, const QString &driversFile = QString()) const
    {
        fixture::writeFile(connectionsFile(), fixture::connectionsFileText(options).toUtf8());
        fixture::pointSettingsAt(path(QStringLiteral("config")), connectionsFile(), driversFile);
    }

    // The rename journal's records, oldest first, as the program wrote them for this workspace's
    // stand-in user.
    QList<QJsonObject> journal() const
    {
        QFile file(path(QStringLiteral("state/EmpCode/renames.jsonl")));
        QList<QJsonObject> records;
        if (file.open(QIODevice::ReadOnly))
            while (!file.atEnd())
                records << QJsonDocument::fromJson(file.readLine()).object();
        return records;
    }

  private:
    QTemporaryDir dir_;
};

// The server a test's databases live on: none, each a file the embedded engine opens, unless
// VONDAL_TEST_FIREBIRD asks for Firebird 4, which cannot open the embedded engine's files; then
// one started for the test.
inline std::unique_ptr<fixture::FirebirdServer> serverForTestedEngine()
{
    if (fixture::testedServer() == fixture::ServerVersion::Firebird3)
        return nullptr;
    auto server = std::make_unique<fixture::FirebirdServer>();
    if (!server->start())
        throw std::runtime_error("the Firebird 4 server did not start");
    return server;
}

} // namespace vondal::testing
