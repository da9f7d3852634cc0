// The boundary between the program and its driver library. The driver library is loaded at run
// time by name and hands out a Driver through its entry function; everything that touches the
// database client library lives behind these interfaces. Text crosses as raw bytes: the program
// owns the code page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vondal::driver {

enum class ErrorKind {
    Other,
    ConnectionFailed, // the login or attach was refused
    ConnectionLost,   // an attachment that was open stopped working
    LockConflict,     // another transaction holds the row: not waited for, or no longer (LockTimeout)
    UpdateConflict,   // another transaction changed the row meanwhile, or the two wait for each other
    Cancelled,        // the statement was cancelled from another thread (a stop)
};

class DriverError : public std::runtime_error {
  public:
    // An error that the database reported, with its text (empty when it gave none).
    DriverError(ErrorKind kind, std::string serverMessage, std::vector<long> codes = {})
        : std::runtime_error(std::move(serverMessage)), kind_(kind), codes_(std::move(codes)), fromServer_(true)
    {
    }
    // An error that the driver or client library found on this side, in the driver's own words.
    static DriverError fromClient(ErrorKind kind, std::string description)
    {
        DriverError error(kind, std::move(description));
        error.fromServer_ = false;
        return error;
    }
    ErrorKind kind() const { return kind_; }
    const std::vector<long> &codes() const { return codes_; }
    bool fromServer() const { return fromServer_; }

  private:
    ErrorKind kind_;
    std::vector<long> codes_;
    bool fromServer_;
};

struct LoginParams {
    std::string database;
    std::string userName;
    std::string password;
    std::string roleName;
    std::string charSet; // empty: no connection character set, bytes pass unconverted
    int dialect = 3;
    // How long a server may take to accept the connection and answer its first request before
    // the attempt gives up; 0 leaves it to the client library (three minutes).
    int connectTimeoutSeconds = 0;
    // Engine settings for this attachment, in firebird.conf syntax ("Name = value" lines). The
    // embedded engine applies database-level ones when it opens the database; a server ignores them.
    std::string engineConfig;
    // Above 0: the database is created, with pages of this many bytes and the dialect above, and
    // attached to; a file that exists is an error.
    int createPageSize = 0;
};

struct TransactionOptions {
    bool waitOnLocks = true;
    // How long a statement waits for a row that another transaction holds, when it waits; 0: as
    // long as that transaction lasts.
    int lockTimeoutSeconds = 0;
    bool readCommitted = true;
    // Off for a transaction that is only ever committed or rolled back as a whole: the engine
    // then keeps no in-memory undo log of every row it changes.
    bool undoLog = true;
    bool readOnly = false;
};

using Field = std::optional<std::string>; // nullopt is SQL NULL
using Row = std::vector<Field>;

struct QueryOptions {
    bool trimChar = false; // drop the trailing blanks of fixed-width character values
    // The statement answers exactly one row (an EXECUTE BLOCK that suspends once): it comes back
    // with the execution, in one round trip where a cursor takes two.
    bool oneRow = false;
    // When set, each row goes here as the server answers it, and the query returns none: for a
    // request whose rows tell how far the server has come.
    std::function<void(const Row &)> eachRow;
};

class Transaction {
  public:
    virtual ~Transaction() = default;
    virtual void commit() = 0;
    virtual void commitRetaining() = 0;
    virtual void rollback() = 0;
    // The first phase of a two-phase commit: every database the transaction spans keeps the
    // description with it and promises to commit it. Should the program end before the commit or
    // the rollback, the transaction stays there in limbo until it is resolved.
    virtual void prepare(const std::string &description) = 0;
    // Lets go of a prepared transaction without deciding it, as after a commit that failed part
    // way: every attachment it spans is detached first, and a database whose attachment ends
    // while it holds a prepared transaction keeps that transaction in limbo (the engine releases
    // a prepared transaction on detach and never rolls it back), whatever the client library
    // later does with the transaction object. Those attachments cannot be used afterwards.
    virtual void abandon() noexcept = 0;
};

class Attachment {
  public:
    virtual ~Attachment() = default;
    virtual std::unique_ptr<Transaction> startTransaction(const TransactionOptions &options) = 0;
    // Runs a query and returns every row. A bound value that cannot fit the parameter the server
    // describes cannot equal anything stored there, so the query then returns no rows.
    virtual std::vector<Row> query(Transaction &transaction, const std::string &sql,
                                   const std::vector<std::string> &params, const QueryOptions &options) = 0;
    // Raises DriverError of kind ConnectionLost when the attachment no longer reaches its
    // database. Needed after a rollback, which the client library reports as done on a lost
    // connection, since the server discards the work by itself.
    virtual void ping() = 0;
    // Prepares the statement afresh and executes it; returns the number of rows it changed.
    virtual std::uint64_t execute(Transaction &transaction, const std::string &sql,
                                  const std::vector<std::string> &params) = 0;
    // Cancels the statement that this attachment runs, from another thread, including one that
    // waits for a lock; that statement then fails. Never throws: an attachment that has nothing
    // running, or is gone, has nothing to cancel.
    virtual void cancel() noexcept = 0;
    // Closes the attachment's side of the connection at once, whatever it is running: for a
    // request whose cancel the server or the client library did not act on. The server rolls back
    // the attachment's transactions; every later call fails as on a lost connection. Never throws.
    virtual void forceClose() noexcept = 0;
    // The database as the server that opened it names it: its host's name and the file's full
    // path there, so that two connections to one database can be told apart from two databases.
    virtual std::string databaseIdentity() = 0;
    // The numbers of the transactions that this database holds in limbo.
    virtual std::vector<std::int64_t> limboTransactions() = 0;
    // The number the database gave the transaction that began last, whoever began it.
    virtual std::int64_t lastTransactionBegun() = 0;
    // Commits or rolls back one of them.
    virtual void resolveLimbo(std::int64_t id, bool commit) = 0;
};

class Driver {
  public:
    virtual ~Driver() = default;
    virtual std::unique_ptr<Attachment> attach(const LoginParams &params) = 0;
    // From now on SIGINT and SIGTERM are the program's to handle: the client library's engine no
    // longer shuts itself down when one arrives, so the program can end in its own orderly way.
    virtual void leaveSignalsToProgram() = 0;
    // Ends the client library for good: closes what is left open and stops its engine's threads.
    // For the end of the program only: nothing made by the library can be used afterwards.
    virtual void shutDown() = 0;
};

// The entry function's signature. It loads the client library named by vendorLib; on any failure
// it returns false and leaves *driver untouched (it never throws).
using GetDriverFunc = bool (*)(const char *vendorLib, Driver **driver);

} // namespace vondal::driver
