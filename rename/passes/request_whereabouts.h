// Over a server, which of a request's tables the server is at. A remote client hands out a
// request's answers in batches, so the answers alone leave every table of a block not yet answered
// possible. The server's monitoring tables tell more: for the statement under way, the tables it
// has read so far (each row is counted as it is read, before any wait for it) and where it has
// waited for a row that another transaction holds. They are asked from an attachment of their own
// (the run's is busy with the request), only once a request has lasted long enough to be said,
// and again at most every two seconds. When the server cannot tell, or does not let this user
// look, the tables stay as the answers leave them.
#pragma once

#include "db/sql_connection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <stop_token>

namespace vondal::rename {

class RequestWhereabouts {
  public:
    // For the run's connection; asks nothing of a connection that answers table by table. The
    // run's stop, when given, cancels a question under way as it cancels the run's statements.
    explicit RequestWhereabouts(const db::SqlConnection &run, std::stop_token stop = {});
    ~RequestWhereabouts();
    RequestWhereabouts(const RequestWhereabouts &) = delete;
    RequestWhereabouts &operator=(const RequestWhereabouts &) = delete;

    // Of `tables`, the request's tables not yet answered in the order it takes them, the one the
    // server is at when it can tell, after the request has waited `waited`; all of them otherwise.
    QList<QByteArray> narrowed(const QList<QByteArray> &tables, std::chrono::milliseconds waited);
    // What narrowed() last told of these tables, without asking again.
    QList<QByteArray> lastKnown(const QList<QByteArray> &tables) const;

  private:
    void ask(const QList<QByteArray> &tables);

    bool byTable_;
    QString section_;
    std::stop_token stop_;
    std::unique_ptr<db::SqlConnection> monitor_;
    bool unanswerable_ = false;
    QList<QByteArray> asked_;  // the tables last asked about
    QList<QByteArray> answer_; // what the server told of them
    QElapsedTimer sinceAsked_;
};

} // namespace vondal::rename
