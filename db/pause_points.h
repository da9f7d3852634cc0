// Points where a test may hold a connection's thread, to bring about an order of events that
// timing alone seldom gives: right before a statement is handed to the client library (it is
// already counted as under way, and a cancel has already been looked for) and right after its
// answer. The program sets none, and then nothing is held.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace vondal::db {

struct PausePoints {
    // The connection's section and the statement's text, as sent.
    std::function<void(const QString &connection, const QByteArray &sql)> beforeStatement;
    std::function<void(const QString &connection, const QByteArray &sql, bool failed)> afterStatement;
};

// Not while statements run: set before a run and cleared after it.
void setPausePoints(PausePoints points);
void clearPausePoints();

// For the connection: calls the points that are set.
void pauseBeforeStatement(const QString &connection, const QByteArray &sql);
void pauseAfterStatement(const QString &connection, const QByteArray &sql, bool failed);

} // namespace vondal::db
