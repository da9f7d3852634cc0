// A request run on a thread of its own, so that the run's thread stays free while the server
// works: it reports each answer as it arrives and, while none comes, how long it has waited. The
// window keeps painting its gauge and the command line can name the table the server is at,
// even when a statement waits for a lock that another program holds.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

namespace vondal::rename {

// What a statement found of the column it read along with its own (see column_fold.h): the rows
// it renamed there (or, in a forecast, would), those already holding each pair's new code, and the
// keys (RDB$DB_KEY, 8 bytes each) of the rows still holding the old code there.
struct AlongRows {
    quint64 rows = 0;
    QMap<qsizetype, quint64> newCodeByPair;
    QByteArray keys;
};

// One statement of a block done: its index in the block, the rows it changed or counted, and the
// rows it found already holding a new code, by the pair (its index in the run's pairs; see BlockWork).
struct StatementAnswer {
    qsizetype statement;
    quint64 rows;
    QMap<qsizetype, quint64> newCodeByPair;
    std::optional<AlongRows> along = {};
};

using PostAnswer = std::function<void(const StatementAnswer &)>;

// Runs `request` on another thread, handing it the way to post its answers; on the calling thread
// calls `onAnswer` for each, in order, and `onWait` about every tick while none comes, with the
// time since the request was sent or the last answer came. Returns once the request is done and
// every answer was reported; raises what the request raised. The callbacks must not throw.
void runAside(const std::function<void(const PostAnswer &)> &request,
              const std::function<void(const StatementAnswer &)> &onAnswer,
              const std::function<void(std::chrono::milliseconds waited)> &onWait);

} // namespace vondal::rename
