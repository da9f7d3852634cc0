// The program's one connection to the database. It opens on first use from the connections and
// drivers files and stays open; each statement commits by itself unless a transaction scope is
// open. Text goes out encoded here and comes back with the converter that reads it. A connection
// that is lost after it opened is dropped, and the next use opens a new one.
#pragma once

#include "connection_config.h"
#include "driver_api.h"
#include "encoded_sql.h"
#include "query_result.h"
#include "text_codec.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vondal::db {

class SqlConnection {
  public:
    // The connections file's path is settled here, once.
    explicit SqlConnection(QString componentName = QStringLiteral("SQLConnection1"),
                           QString connectionName = QStringLiteral("Vondal"));
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    const QString &componentName() const { return componentName_; }
    const QString &connectionsFile() const { return config_.connectionsFile(); }
    // The connections file's section it opens.
    const QString &connectionName() const { return config_.connectionName(); }
    bool connected() const { return attachment_ != nullptr; }
    // The database as configured (never the login), for records of what was done where.
    QString configuredDatabase() const { return config_.configuredDatabase(); }
    // How many times a rename that a conflict rolled back starts again (the section's RetryCount;
    // the default before the connection opened).
    int retryCount() const { return settings_ ? settings_->retryCount : kDefaultRetryCount; }
    // The open connection's character set as configured (ServerCharSet), empty for none: the
    // server converts text between it and each column's; without one, text passes as the bytes
    // it is.
    QByteArray charSet() const { return settings_ ? settings_->serverCharSet.trimmed().toUpper() : QByteArray(); }

    // Opens the connection if it is closed; raises DbError with the failing step's text and
    // stays closed then.
    void open();
    void close();

    QueryResult query(const QString &sql, const QStringList &params);
    // OneRow: the statement answers exactly one row, which comes back with its execution (one
    // round trip less than a cursor's).
    enum class Answer { Rows, OneRow };
    QueryResult query(const EncodedSql &sql, const QStringList &params, Answer answer = Answer::Rows);
    // For a request whose rows tell how far the server has come: each row goes to eachRow as it
    // is answered, on the calling thread, and none is kept.
    void queryEachRow(const EncodedSql &sql, const QStringList &params,
                      const std::function<void(const driver::Row &)> &eachRow);
    // The same with parameters already in the bytes the server takes: for text, encoded();
    // parameters of CHARACTER SET OCTETS as they are.
    void queryEachRow(const EncodedSql &sql, const std::vector<std::string> &encodedParams,
                      const std::function<void(const driver::Row &)> &eachRow);
    std::vector<std::string> encodeAll(const QStringList &params) const;
    std::uint64_t execute(const QString &sql, const QStringList &params);
    std::uint64_t execute(const EncodedSql &sql, const QStringList &params);

    // Raises DbError (its cause ConnectionLost) when the open connection no longer reaches its
    // database, and lets go of it then.
    void ping();
    // What one round trip to the database costs this connection, measured once per attachment: by
    // its first transaction's start, or by a ping (next to nothing when embedded).
    double roundTripMs();
    // Cancels the statement running on this connection, if any (the client library interrupts
    // even one that waits for a lock), and refuses every statement after it until
    // allowStatements(): a stop between two statements must not wait for the rest of a run's
    // round trips. Rollbacks, commits and closing are not refused. Callable from any thread.
    void cancelStatements() noexcept;
    void allowStatements() noexcept;
    // Whether a statement of this connection has been sent and not yet answered.
    bool statementUnderway() const noexcept { return statementsUnderway_.load() > 0; }
    // For a statement that a cancel did not end: refuses every statement after it, as a cancel
    // does, and closes the connection's side at once. The server rolls back the open transaction;
    // the statement fails as on a lost connection, and the next use opens a new one.
    void abandonStatements() noexcept;
    // The database as its server names it (host and full path), to tell whether two connections
    // reach the same database.
    QString databaseIdentity();

    // The transactions that this database holds in limbo, left by a two-phase commit that did
    // not finish, and the commit or rollback of one of them.
    std::vector<std::int64_t> limboTransactions();
    // The number the database gave the transaction that began last, anyone's: asked of the
    // attachment, in one round trip and no transaction of its own.
    std::int64_t lastTransactionBegun();
    void resolveLimbo(std::int64_t id, bool commit);

  private:
    friend class TransactionScope; // alone opens and ends a scope
    friend class LatestCommitted;  // alone sets a scope aside for a look at what others committed
    friend class DistributedScope; // alone joins this connection to a transaction over several
    // While a scope is open every statement runs in its transaction.
    void beginScope(bool undoLog, bool readOnly);
    void commitScope();
    void rollbackScope() noexcept;
    // Until endAside(), the scope's (or the distributed transaction's) statements run in a
    // read-only, read-committed transaction of their own, on the same attachment.
    void beginAside();
    void endAside() noexcept;
    // Until leaveDistributed(), every statement runs in a transaction that the caller owns and
    // that spans this connection and others.
    void joinDistributed(driver::Transaction &transaction);
    void leaveDistributed() noexcept;
    // Drops the attachment when it no longer reaches its database.
    void dropIfLost() noexcept;
    driver::Attachment &openAttachment();
    // This connection's transaction settings for a scope (of an open connection).
    driver::TransactionOptions scopeOptions(bool undoLog, bool readOnly) const;
    driver::Driver &openDriver();
    [[noreturn]] void failDistributed(const driver::DriverError &error);
    void refuseIfCancelled() const;

    using Work = std::function<void(driver::Attachment &, driver::Transaction &)>;
    // Runs the work in the scope's transaction, or in one of its own that commits when the work
    // is done.
    void run(const Work &work, const QByteArray &sql = {});
    void runAutoCommitted(const Work &work);
    const TextCodec &codec() const;
    [[noreturn]] void fail(const driver::DriverError &error);
    void dropAttachment() noexcept;

    QString componentName_;
    ConnectionConfig config_;
    // Set together when the connection opens; the codec stays after a loss, for the texts of
    // later errors.
    std::optional<ConnectionSettings> settings_;
    std::optional<double> roundTripMs_;
    std::optional<TextCodec> codec_;
    std::shared_ptr<driver::Driver> driver_; // shared with an opening that may outlive us
    std::unique_ptr<driver::Attachment> attachment_;
    // Guards the attachment's replacement against a cancel from another thread.
    mutable std::mutex attachmentMutex_;
    std::unique_ptr<driver::Transaction> retainedTransaction_;
    std::unique_ptr<driver::Transaction> scopeTransaction_;
    std::unique_ptr<driver::Transaction> asideTransaction_;
    driver::Transaction *distributed_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> statementsUnderway_{0};
    // A stop came while the scope was open: its rollback is the run's last word.
    std::atomic<bool> scopeCancelled_{false};
};

} // namespace vondal::db
