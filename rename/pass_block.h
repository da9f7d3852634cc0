// Many tables' statements sent to the server as one request: an EXECUTE BLOCK that renames (or,
// for the dry run, counts) the code column in each table of a chunk and answers each table's
// row count, so a pass costs round trips per chunk, not per table.
#pragma once

#include "code_pair.h"
#include "column_type.h"
#include "db/channels.h"
#include "rename_plan.h"

namespace vondal::rename {

enum class BlockWork { Rename, Count };

// One statement of a block: a table's code column and up to a statement's worth of the pairs
// (indices into the run's pairs) that the column can hold. A table with more pairs is several.
struct BlockTable {
    qsizetype position; // the table's index in its pass
    QByteArray table;   // as the catalog holds it
    QByteArray column;
    ColumnType type;
    QList<qsizetype> pairs;
};

// Where a pass's chunking stands: at a table, and at a pair of its.
struct PassCursor {
    qsizetype table = 0;
    qsizetype pair = 0;
};

// The next chunk of a pass from `at`: up to `most` statements, no more than a block's text and
// the server's contexts per request allow; tables without pairs are passed over. Returns where
// the chunk ends.
PassCursor nextChunk(const PlannedPass &pass, PassCursor at, qsizetype most, BlockWork work, QList<BlockTable> &chunk);

// The block's text for the statements, whose every pair fits its column's type. The codes are its
// parameters, old and new code of each pair in turn; inside, each is assigned to a variable of
// the column's own type, so that every comparison keeps the column's type, length and collation,
// as "c = ?" does.
db::EncodedSql passBlock(const QList<BlockTable> &tables, const QList<CodePair> &pairs, BlockWork work,
                         const QByteArray &codeType);

// The same statements one by one, each a request of its own, with its codes as parameters cast to
// the column's type: faster for joined statements where a request costs nothing (embedded).
QList<quint64> runPassStatements(db::Channels &channels, const QList<BlockTable> &tables, const QList<CodePair> &pairs);

// Runs the block on the lookup channel in the connection's transaction; each statement's rows.
QList<quint64> runPassBlock(db::Channels &channels, const QList<BlockTable> &tables, const QList<CodePair> &pairs,
                            BlockWork work);

} // namespace vondal::rename
