#include "sql_connection.h"

#include "config_paths.h"
#include "db_error.h"
#include "driver_loader.h"
#include "page_cache.h"

#include <QFileInfo>

namespace vondal::db {
namespace {

void refuseEmpty(const QString &sql)
{
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("Unable to execute Query"));
}

QString describe(driver::ErrorKind kind)
{
    switch (kind) {
    case driver::ErrorKind::ConnectionFailed:
        return QStringLiteral("Connection failed");
    case driver::ErrorKind::ConnectionLost:
        return QStringLiteral("Connection lost");
    case driver::ErrorKind::LockConflict:
        return QStringLiteral("Lock conflict");
    case driver::ErrorKind::Other:
        break;
    }
    return QStringLiteral("SQL Error");
}

} // namespace

SqlConnection::SqlConnection(QString componentName, QString connectionName)
    : componentName_(std::move(componentName)), connectionName_(std::move(connectionName)),
      connectionsFile_(connectionsFilePath())
{
}

SqlConnection::~SqlConnection()
{
    close();
}

void SqlConnection::loadParams()
{
    if (connectionName_.isEmpty())
        throw DbError(QStringLiteral("Connection name missing"));
    if (!QFileInfo(connectionsFile_).isFile())
        throw DbError(QStringLiteral("Driver/Connection Registry File '%1' not found").arg(connectionsFile_));
    params_ = IniFile::load(connectionsFile_).entries(connectionName_.toLocal8Bit());
}

void SqlConnection::open()
{
    if (attachment_)
        return;
    if (!params_)
        loadParams();
    const QByteArray driverName = findValue(*params_, "DriverName").value_or(QByteArray());
    if (driverName.isEmpty())
        throw DbError(QStringLiteral("Missing DriverName property"));

    const IniFile drivers = IniFile::load(driversFilePath());
    DriverSettings driverSettings{drivers.value(driverName, "LibraryName").value_or(QByteArray()),
                                  drivers.value(driverName, "VendorLib").value_or(QByteArray()).trimmed(),
                                  drivers.value(driverName, "GetDriverFunc").value_or(QByteArray())};
    if (driverSettings.libraryName.isEmpty() || driverSettings.vendorLib.isEmpty())
        throw DbError(QStringLiteral("%1: %2").arg(componentName_, QStringLiteral("DLL/Shared Library Name not Set")));
    if (findValue(*params_, "Database").value_or(QByteArray()).trimmed().isEmpty())
        throw DbError(QStringLiteral("Missing Database property"));

    std::unique_ptr<driver::Driver> driver = loadDriver(driverSettings);
    ConnectionSettings settings = ConnectionSettings::fromParams(*params_);
    TextCodec codec = TextCodec::forServerCharSet(settings.serverCharSet);
    if (const unsigned pages = pageCacheFor(QByteArray::fromStdString(settings.login.database)))
        settings.login.engineConfig = "DefaultDbCachePages = " + std::to_string(pages);
    try {
        attachment_ = driver->attach(settings.login);
    } catch (const driver::DriverError &error) {
        codec_ = codec;
        fail(error);
    }
    driver_ = std::move(driver);
    settings_ = std::move(settings);
    codec_ = std::move(codec);
}

void SqlConnection::close()
{
    rollbackScope();
    if (retainedTransaction_) {
        try {
            retainedTransaction_->commit();
        } catch (const driver::DriverError &) {
            // Closing: the server rolls back whatever the lost transaction held.
        }
    }
    dropAttachment();
}

void SqlConnection::dropAttachment() noexcept
{
    scopeTransaction_.reset();
    retainedTransaction_.reset();
    attachment_.reset();
    driver_.reset();
}

const TextCodec &SqlConnection::codec() const
{
    if (!codec_)
        throw DbError(QStringLiteral("%1: not connected").arg(componentName_));
    return *codec_;
}

void SqlConnection::fail(const driver::DriverError &error)
{
    const bool lost = error.kind() == driver::ErrorKind::ConnectionLost;
    if (lost)
        dropAttachment();
    const DbError::Cause cause = lost ? DbError::Cause::ConnectionLost : DbError::Cause::Other;
    const QByteArray text(error.what());
    if (!error.fromServer())
        throw DbError(QStringLiteral("dbExpress Error: %1").arg(QString::fromUtf8(text)), cause);
    if (text.isEmpty()) {
        const long code = error.codes().empty() ? 0 : error.codes().front();
        throw DbError(QStringLiteral("dbExpress Error: Unknown Error Code '%1'").arg(code), cause);
    }
    const QString server = codec_ ? codec_->decode(text) : QString::fromLocal8Bit(text);
    throw DbError(QStringLiteral("dbExpress Error: %1\nSQL Server Error: %2").arg(describe(error.kind()), server),
                  cause);
}

std::vector<std::string> SqlConnection::encodeAll(const QStringList &params) const
{
    std::vector<std::string> encoded;
    encoded.reserve(params.size());
    for (const QString &param : params)
        encoded.push_back(codec().encode(param).toStdString());
    return encoded;
}

void SqlConnection::run(const Work &work)
{
    open();
    try {
        if (scopeTransaction_)
            work(*attachment_, *scopeTransaction_);
        else
            runAutoCommitted(work);
    } catch (const driver::DriverError &error) {
        fail(error);
    }
}

void SqlConnection::runAutoCommitted(const Work &work)
{
    std::unique_ptr<driver::Transaction> transaction = std::move(retainedTransaction_);
    if (!transaction)
        transaction = attachment_->startTransaction(settings_->transactions);
    work(*attachment_, *transaction); // on failure the transaction rolls back as it goes
    if (settings_->commitRetain) {
        transaction->commitRetaining();
        retainedTransaction_ = std::move(transaction);
    } else {
        transaction->commit();
    }
}

std::vector<driver::Row> SqlConnection::query(const QString &sql, const QStringList &params)
{
    refuseEmpty(sql);
    open();
    const std::string text = codec().encode(sql).toStdString();
    const std::vector<std::string> values = encodeAll(params);
    std::vector<driver::Row> rows;
    run([&](driver::Attachment &attachment, driver::Transaction &transaction) {
        rows = attachment.query(transaction, text, values, settings_->queries);
    });
    return rows;
}

std::uint64_t SqlConnection::execute(const QString &sql, const QStringList &params)
{
    refuseEmpty(sql);
    open();
    return execute(EncodedSql{codec().encode(sql)}, params);
}

std::uint64_t SqlConnection::execute(const EncodedSql &sql, const QStringList &params)
{
    refuseEmpty(QString::fromLatin1(sql.bytes));
    open();
    const std::string text = sql.bytes.toStdString();
    const std::vector<std::string> values = encodeAll(params);
    std::uint64_t affected = 0;
    run([&](driver::Attachment &attachment, driver::Transaction &transaction) {
        affected = attachment.execute(transaction, text, values);
    });
    return affected;
}

void SqlConnection::beginScope(bool undoLog)
{
    if (scopeTransaction_)
        throw DbError(QStringLiteral("%1: a transaction is already open").arg(componentName_));
    open();
    try {
        if (retainedTransaction_) {
            retainedTransaction_->commit();
            retainedTransaction_.reset();
        }
        driver::TransactionOptions options = settings_->transactions;
        options.undoLog = undoLog;
        scopeTransaction_ = attachment_->startTransaction(options);
    } catch (const driver::DriverError &error) {
        fail(error);
    }
}

void SqlConnection::commitScope()
{
    if (!scopeTransaction_)
        throw DbError(QStringLiteral("%1: no transaction is open").arg(componentName_));
    std::unique_ptr<driver::Transaction> transaction = std::move(scopeTransaction_);
    try {
        transaction->commit();
    } catch (const driver::DriverError &error) {
        transaction.reset(); // rolls back whatever the server still holds of it
        fail(error);
    }
}

void SqlConnection::rollbackScope() noexcept
{
    if (!scopeTransaction_)
        return;
    std::unique_ptr<driver::Transaction> transaction = std::move(scopeTransaction_);
    try {
        transaction->rollback();
        // A rollback does not fail on a lost connection: ask, so that a lost one is dropped
        // and the next use opens a new one at once.
        attachment_->ping();
    } catch (const driver::DriverError &error) {
        transaction.reset();
        if (error.kind() == driver::ErrorKind::ConnectionLost)
            dropAttachment();
    }
}

} // namespace vondal::db
