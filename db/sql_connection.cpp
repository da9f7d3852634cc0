/*
 * Keeps one database attachment, opened on first use, and runs statements on it inside whichever
 * transaction is current. Public calls check for blank text, open, encode with the connection's
 * codec and hand a callback to run, which picks the transaction and passes driver errors to fail.
 * Outside a scope or a distributed transaction, each statement is committed on its own. A lost
 * connection drops the attachment and the transactions owned here, so that a later call can open
 * afresh. Cancelling works through atomic flags and a mutex that guards the attachment pointer
 * against being replaced or destroyed meanwhile.
 */
#include "sql_connection.h"

#include "connection_opening.h"
#include "db_error.h"
#include "driver_loader.h"
#include "error_text.h"
#include "page_cache.h"
#include "pause_points.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>

namespace vondal::db {
namespace {

void refuseEmpty(const QString &sql)
{
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("Unable to execute Query"));
}

// A failure that came when the connect timeout ran out: the server never answered, which its
// own text ("connection rejected") does not say.
DbError unansweredOr(const DbError &error, const driver::LoginParams &login, const QString &database, qint64 waitedMs)
{
    // The slack lets a failure reported slightly early still count as a timeout. With a limit of
    // 10 seconds, a failure after 9800 ms qualifies, since 9800 + 250 reaches 10000, while one
    // after 3000 ms keeps its own text. A limit of zero or less turns the addition off.
    constexpr qint64 kClockSlackMs = 250;
    if (login.connectTimeoutSeconds <= 0 || waitedMs + kClockSlackMs < login.connectTimeoutSeconds * 1000LL)
        return error;
    return DbError(
        error.message() + u'\n' +
        QCoreApplication::translate("db", "%1 在 %2 秒內沒有回應，已放棄連線（連線設定的 ConnectTimeout）..!")
            .arg(database)
            .arg(login.connectTimeoutSeconds));
}

} // namespace

SqlConnection::SqlConnection(QString componentName, QString connectionName)
    : componentName_(componentName), config_(std::move(componentName), std::move(connectionName))
{
}

SqlConnection::~SqlConnection()
{
    close();
}

// Does nothing when already attached, which is why the other methods can call it freely, even
// twice along one path. The new state is built in locals and moved into the members only once
// attaching has succeeded, so a failed attempt leaves them as they were.
void SqlConnection::open()
{
    if (attachment_)
        return;
    // A new attachment could not take part in the transaction that the lost one was in.
    if (distributed_)
        throw DbError(
            QStringLiteral("%1: the connection was lost during a distributed transaction").arg(componentName_),
            DbError::Cause::ConnectionLost);
    const ConnectionPlan plan = config_.plan();
    std::shared_ptr<driver::Driver> driver = loadDriver(plan.driver);
    ConnectionSettings settings = ConnectionSettings::fromParams(plan.params);
    TextCodec codec = TextCodec::forServerCharSet(settings.serverCharSet);
    applyPageCache(settings.login);
    std::unique_ptr<driver::Attachment> attachment;
    QElapsedTimer waited;
    waited.start();
    try {
        attachment = attachAbandonably(driver, settings.login);
    } catch (const driver::DriverError &error) {
        throw unansweredOr(errorFor(error, &codec), settings.login, configuredDatabase(), waited.elapsed());
    }
    settings_ = std::move(settings);
    codec_ = std::move(codec);
    driver_ = std::move(driver);
    // Only the hand-over is locked, not the attaching itself, so a cancel from another thread need
    // not wait for a slow server.
    const std::lock_guard lock(attachmentMutex_);
    attachment_ = std::move(attachment);
    // The measured time belonged to the previous attachment; roundTripMs or beginScope measures it
    // again.
    roundTripMs_.reset();
}

void SqlConnection::close()
{
    // The rollback may find the connection lost and drop the attachment together with the retained
    // transaction, so the retained one is looked at only afterwards.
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
    // Order matters: the transactions go before the attachment they run on, and the attachment
    // before this object's hold on its driver. The distributed transaction is not owned here, so
    // its pointer stays set, and open refuses to reconnect until leaveDistributed clears it.
    asideTransaction_.reset();
    scopeTransaction_.reset();
    retainedTransaction_.reset();
    {
        // A cancel running on another thread holds this mutex while it uses the attachment, which
        // therefore cannot vanish under it.
        const std::lock_guard lock(attachmentMutex_);
        attachment_.reset();
    }
    driver_.reset();
}

const TextCodec &SqlConnection::codec() const
{
    if (!codec_)
        throw DbError(QStringLiteral("%1: not connected").arg(componentName_));
    return *codec_;
}

// Ends in a throw whatever the kind of error. A caller that still holds a transaction in a local
// must release it first, because the attachment may be destroyed here. The codec outlives the
// attachment, so the server's text can still be decoded after the drop.
void SqlConnection::fail(const driver::DriverError &error)
{
    if (error.kind() == driver::ErrorKind::ConnectionLost)
        dropAttachment();
    throw errorFor(error, codec_ ? &*codec_ : nullptr);
}

std::vector<std::string> SqlConnection::encodeAll(const QStringList &params) const
{
    std::vector<std::string> encoded;
    encoded.reserve(params.size());
    for (const QString &param : params)
        encoded.push_back(codec().encode(param).toStdString());
    return encoded;
}

// Needs an open attachment, which callers ensure by calling open first. The work gets its
// transaction by reference and must not keep it.
void SqlConnection::run(const Work &work, const QByteArray &sql)
{
    refuseIfCancelled();
    // Counting through a destructor brings the number down again on each way out, including the
    // throw from fail.
    struct Underway {
        std::atomic<int> &count;
        explicit Underway(std::atomic<int> &c) : count(c) { ++count; }
        ~Underway() { --count; }
    } underway(statementsUnderway_);
    pauseBeforeStatement(config_.connectionName(), sql);
    try {
        // The aside transaction comes first because it is opened while a scope or distributed
        // transaction is still current, and must take the statements until endAside.
        if (asideTransaction_)
            work(*attachment_, *asideTransaction_);
        else if (distributed_)
            work(*attachment_, *distributed_);
        else if (scopeTransaction_)
            work(*attachment_, *scopeTransaction_);
        else
            runAutoCommitted(work);
    } catch (const driver::DriverError &error) {
        pauseAfterStatement(config_.connectionName(), sql, true);
        fail(error);
    }
    pauseAfterStatement(config_.connectionName(), sql, false);
}

void SqlConnection::runAutoCommitted(const Work &work)
{
    // Taking the retained transaction out of the member first means that a failing statement
    // destroys it during unwinding, and the next statement starts a new one. It is put back only
    // after commitRetaining has succeeded.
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

QueryResult SqlConnection::query(const QString &sql, const QStringList &params)
{
    refuseEmpty(sql);
    // The text can be encoded only once the connection's character set is known, so opening comes
    // before the encoding.
    open();
    return query(EncodedSql{codec().encode(sql)}, params);
}

QueryResult SqlConnection::query(const EncodedSql &sql, const QStringList &params, Answer answer)
{
    // Latin-1 gives each byte one character, which is enough to spot a blank statement; the bytes
    // sent are untouched.
    refuseEmpty(QString::fromLatin1(sql.bytes));
    open();
    const std::string text = sql.bytes.toStdString();
    const std::vector<std::string> values = encodeAll(params);
    // The result takes its own copy of the codec, so its rows can still be read after this
    // connection closes or reconnects.
    QueryResult result{{}, codec()};
    // Works on a copy, so that the one-row setting applies to this statement alone and not to
    // later ones.
    driver::QueryOptions options = settings_->queries;
    options.oneRow = answer == Answer::OneRow;
    run([&](driver::Attachment &attachment,
            driver::Transaction &transaction) { result.rows = attachment.query(transaction, text, values, options); },
        sql.bytes);
    return result;
}

void SqlConnection::queryEachRow(const EncodedSql &sql, const QStringList &params,
                                 const std::function<void(const driver::Row &)> &eachRow)
{
    refuseEmpty(QString::fromLatin1(sql.bytes));
    open();
    queryEachRow(sql, encodeAll(params), eachRow);
}

void SqlConnection::queryEachRow(const EncodedSql &sql, const std::vector<std::string> &values,
                                 const std::function<void(const driver::Row &)> &eachRow)
{
    refuseEmpty(QString::fromLatin1(sql.bytes));
    open();
    const std::string text = sql.bytes.toStdString();
    driver::QueryOptions options = settings_->queries;
    // Rows go to the callback through the driver's options, and what the driver's query returns is
    // ignored here.
    options.eachRow = eachRow;
    run([&](driver::Attachment &attachment,
            driver::Transaction &transaction) { attachment.query(transaction, text, values, options); },
        sql.bytes);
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
    run([&](driver::Attachment &attachment,
            driver::Transaction &transaction) { affected = attachment.execute(transaction, text, values); },
        sql.bytes);
    return affected;
}

// Does not open a connection: a missing attachment is reported as ConnectionLost, where
// reconnecting would hide the loss.
void SqlConnection::ping()
{
    refuseIfCancelled();
    if (!attachment_)
        throw DbError(QStringLiteral("%1: not connected").arg(componentName_), DbError::Cause::ConnectionLost);
    try {
        attachment_->ping();
    } catch (const driver::DriverError &error) {
        fail(error);
    }
}

double SqlConnection::roundTripMs()
{
    // Measured at most once per attachment, and not at all when beginScope has already timed the
    // start of a transaction.
    if (!roundTripMs_) {
        const auto started = std::chrono::steady_clock::now();
        ping();
        roundTripMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
    return *roundTripMs_;
}

void SqlConnection::refuseIfCancelled() const
{
    if (cancelled_.load())
        throw DbError(QStringLiteral("%1: the operation was cancelled").arg(componentName_), DbError::Cause::Cancelled);
}

// Clears only the general latch. The scope's own flag stays set until the next beginScope, so the
// rollback of a cancelled scope still knows that it was stopped.
void SqlConnection::allowStatements() noexcept
{
    cancelled_.store(false);
}

void SqlConnection::cancelStatements() noexcept
{
    // Latched first: a statement about to start must not slip in after the cancel.
    cancelled_.store(true);
    scopeCancelled_.store(true);
    const std::lock_guard lock(attachmentMutex_);
    if (attachment_)
        attachment_->cancel();
}

// Differs from cancelStatements in closing the attachment by force instead of asking the running
// statement to stop. The attachment object itself remains until dropAttachment releases it.
void SqlConnection::abandonStatements() noexcept
{
    cancelled_.store(true);
    scopeCancelled_.store(true);
    const std::lock_guard lock(attachmentMutex_);
    if (attachment_)
        attachment_->forceClose();
}

QString SqlConnection::databaseIdentity()
{
    refuseIfCancelled();
    open();
    try {
        return QString::fromLocal8Bit(attachment_->databaseIdentity());
    } catch (const driver::DriverError &error) {
        fail(error);
    }
}

std::vector<std::int64_t> SqlConnection::limboTransactions()
{
    open();
    std::vector<std::int64_t> ids;
    // Going through run gives this request the cancel check, the count and a transaction, although
    // the callback has no use for the transaction.
    run([&](driver::Attachment &attachment, driver::Transaction &) { ids = attachment.limboTransactions(); });
    return ids;
}

std::int64_t SqlConnection::lastTransactionBegun()
{
    refuseIfCancelled();
    open();
    try {
        return attachment_->lastTransactionBegun();
    } catch (const driver::DriverError &error) {
        fail(error);
    }
}

// Goes straight to the attachment, outside the current transaction, so a later rollbackScope does
// not undo the outcome chosen here.
void SqlConnection::resolveLimbo(std::int64_t id, bool commit)
{
    refuseIfCancelled();
    open();
    try {
        attachment_->resolveLimbo(id, commit);
    } catch (const driver::DriverError &error) {
        fail(error);
    }
}

driver::Attachment &SqlConnection::openAttachment()
{
    open();
    return *attachment_;
}

driver::TransactionOptions SqlConnection::scopeOptions(bool undoLog, bool readOnly) const
{
    // Reads the settings that open fills in, so a connection must have been opened before this is
    // called.
    driver::TransactionOptions options = settings_->transactions;
    // A scope's statements see the database as it was when the scope began, whatever others
    // commit meanwhile: a rename's passes then meet the same rows, so no row written during the
    // run ends with its new code in one column and its old one in another. A row that another
    // transaction changed since is an update conflict, never a silent half.
    options.readCommitted = false;
    options.undoLog = undoLog;
    options.readOnly = readOnly;
    return options;
}

driver::Driver &SqlConnection::openDriver()
{
    open();
    return *driver_;
}

// Only the address is kept: the caller owns the transaction and must keep it alive until
// leaveDistributed.
void SqlConnection::joinDistributed(driver::Transaction &transaction)
{
    if (scopeTransaction_ || distributed_)
        throw DbError(QStringLiteral("%1: a transaction is already open").arg(componentName_));
    // A transaction retained from auto-committed statements is ended first, so that it does not
    // stay open beside the distributed one.
    if (retainedTransaction_) {
        try {
            retainedTransaction_->commit();
        } catch (const driver::DriverError &error) {
            retainedTransaction_.reset();
            fail(error);
        }
        retainedTransaction_.reset();
    }
    distributed_ = &transaction;
}

void SqlConnection::leaveDistributed() noexcept
{
    distributed_ = nullptr;
}

void SqlConnection::dropIfLost() noexcept
{
    if (!attachment_)
        return;
    try {
        attachment_->ping();
    } catch (const driver::DriverError &) {
        // A driver error of whatever kind counts as a loss here, whereas fail drops the attachment
        // only for ConnectionLost.
        dropAttachment();
    }
}

void SqlConnection::failDistributed(const driver::DriverError &error)
{
    // Unlike fail, leaves the attachment in place even when the connection is lost, and only
    // translates the error.
    throw errorFor(error, codec_ ? &*codec_ : nullptr);
}

void SqlConnection::beginScope(bool undoLog, bool readOnly)
{
    refuseIfCancelled();
    // Forgets a stop that concerned an earlier scope; otherwise the rollback of this one would
    // skip its check for a lost connection.
    scopeCancelled_.store(false);
    if (scopeTransaction_)
        throw DbError(QStringLiteral("%1: a transaction is already open").arg(componentName_));
    open();
    try {
        if (retainedTransaction_) {
            retainedTransaction_->commit();
            retainedTransaction_.reset();
        }
        // Starting a transaction is one round trip: what it took is the connection's round trip,
        // measured without a request of its own.
        const auto started = std::chrono::steady_clock::now();
        scopeTransaction_ = attachment_->startTransaction(scopeOptions(undoLog, readOnly));
        if (!roundTripMs_)
            roundTripMs_ =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    } catch (const driver::DriverError &error) {
        fail(error);
    }
}

void SqlConnection::beginAside()
{
    refuseIfCancelled();
    if ((!scopeTransaction_ && !distributed_) || asideTransaction_)
        throw DbError(QStringLiteral("%1: no transaction to set aside").arg(componentName_));
    driver::TransactionOptions options = settings_->transactions;
    // Read committed lets these statements see what others have committed since the scope began,
    // which the scope's own fixed view hides.
    options.readCommitted = true;
    options.readOnly = true;
    try {
        asideTransaction_ = attachment_->startTransaction(options);
    } catch (const driver::DriverError &error) {
        fail(error);
    }
}

void SqlConnection::endAside() noexcept
{
    if (!asideTransaction_)
        return;
    try {
        asideTransaction_->commit(); // read only: nothing to keep, but nothing left open either
    } catch (const driver::DriverError &) {
        // Dropping it rolls back whatever the server still holds of it.
    }
    asideTransaction_.reset();
}

void SqlConnection::commitScope()
{
    if (!scopeTransaction_)
        throw DbError(QStringLiteral("%1: no transaction is open").arg(componentName_));
    // The scope counts as over from here on, whether or not the commit succeeds, so a later
    // rollbackScope finds nothing to do.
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
        // and the next use opens a new one at once. Not for a run that was stopped: the
        // program is ending, and over a slow link the question costs it a round trip.
        if (!scopeCancelled_.load())
            attachment_->ping();
    } catch (const driver::DriverError &error) {
        // Released before the attachment it belongs to, which the next lines may destroy. Other
        // errors are swallowed, since close relies on this method not throwing.
        transaction.reset();
        if (error.kind() == driver::ErrorKind::ConnectionLost)
            dropAttachment();
    }
}

} // namespace vondal::db
