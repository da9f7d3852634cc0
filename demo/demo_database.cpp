/*
 * Cuts an SQL script into statements and runs them in order on one attachment to a newly made
 * database. COMMIT is carried out here through the driver's transaction instead of being sent as
 * SQL. Driver and DbError failures both leave as std::runtime_error.
 */
#include "demo_database.h"

#include "db/connection_config.h"
#include "db/db_error.h"
#include "db/driver_loader.h"
#include "db/text_codec.h"

#include <QFile>

#include <stdexcept>

namespace vondal::demo {

QStringList scriptStatements(const QString &script)
{
    QStringList statements;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        // Outside quotes, a comment is dropped up to its line end and a newline takes its place,
        // so the words around it stay apart. Inside quotes, "--" is ordinary text.
        if (!quoted && c == u'-' && i + 1 < script.size() && script.at(i + 1) == u'-') {
            while (i < script.size() && script.at(i) != u'\n')
                ++i;
            current += u'\n';
            continue;
        }
        // A doubled quote flips the flag twice, so 'O''Neil; x' stays one statement.
        if (c == u'\'')
            quoted = !quoted;
        if (c == u';' && !quoted) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement may lack its semicolon.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void createDemoDatabase(const QString &database, const DemoLogin &login, const QString &script)
{
    try {
        // The empty name selects windows-950.
        const db::TextCodec codec = db::TextCodec::forServerCharSet(QByteArray());
        std::unique_ptr<driver::Driver> driver =
            db::loadDriver(db::driverSettings("Interbase", QStringLiteral("make-demo-db")));
        driver::LoginParams params;
        params.database = QFile::encodeName(database).toStdString();
        params.userName = login.userName.toStdString();
        params.password = login.password.toStdString();
        params.createPageSize = 8192;
        std::unique_ptr<driver::Attachment> attachment = driver->attach(params);
        std::unique_ptr<driver::Transaction> transaction = attachment->startTransaction({});
        for (const QString &statement : scriptStatements(script)) {
            // Only a bare COMMIT matches, in any letter case. The next transaction starts at once
            // because every execute() needs one.
            if (statement.compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0) {
                transaction->commit();
                transaction = attachment->startTransaction({});
                continue;
            }
            attachment->execute(*transaction, codec.encode(statement).toStdString(), {});
        }
        // Makes permanent what followed the script's last COMMIT.
        transaction->commit();
    } catch (const driver::DriverError &error) {
        throw std::runtime_error(error.what());
    } catch (const db::DbError &error) {
        throw std::runtime_error(error.message().toStdString());
    }
}

} // namespace vondal::demo
