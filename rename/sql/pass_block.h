// Many tables' statements sent to the server as one request: an EXECUTE BLOCK that renames (or,
// for the dry run, counts) the code column in each table of a chunk and answers each table's
// row counts, so a pass costs round trips per chunk, not per table. The codes travel as lists, one
// parameter for many pairs, so a statement costs the same text and contexts for one pair as for
// a thousand.
#pragma once

#include "answers_aside.h"
#include "code_list.h"
#include "code_pair.h"
#include "column_type.h"
#include "db/channels.h"

#include <QSet>

#include <optional>

namespace vondal::rename {

// Each statement reads its table once:
//   Rename   renames the rows of the old codes, and counts the rows already holding a new code
//            (a merge of histories, decided once the passes are done);
//   Forecast counts both, changing nothing: what Rename would do;
//   Count    counts the rows holding the listed codes (the "old" code of each pair given).
enum class BlockWork { Rename, Forecast, Count };

// A row's key (RDB$DB_KEY) as statements carry it, and how many one statement renames: their
// parameter stays within a VARCHAR's 32,765 bytes.
constexpr qsizetype kKeyBytes = 8;
constexpr qsizetype kKeysPerStatement = 4000;

// One statement of a block: a table's code column and up to a list's worth of the pairs (indices
// into the run's pairs) that the column can hold. A table with more pairs is several.
struct BlockTable {
    qsizetype position; // the table's index in its pass
    QByteArray table;   // as the catalog holds it
    QByteArray column;
    ColumnType type;
    QList<qsizetype> pairs;
    // The other code column that the statement reads along (its one pair's codes, the same type:
    // see column_fold.h); empty for none.
    QByteArray alongColumn = {};
    // For a table read along already: the keys (8 bytes each) of the rows left to rename there,
    // which the statement renames one by one, reading nothing else.
    std::optional<QByteArray> keys = {};
};

// How a run's pairs are cut into lists for the work: the codes a statement reads are its pairs'
// old and new codes to rename, their old codes to count.
CodeListLimits blockListLimits(const db::SqlConnection &connection, const QList<CodePair> &pairs, BlockWork work);

// What one request can still take: its text, the server's contexts and its message of lists.
class BlockBudget {
  public:
    BlockBudget(BlockWork work, CodeListLimits limits) : work_(work), limits_(limits) {}
    // Takes the statement when it fits, or when the block is still empty.
    bool take(const BlockTable &statement);

  private:
    BlockWork work_;
    CodeListLimits limits_;
    qsizetype statements_ = 0, bytes_ = 0, contexts_ = 0, messageBytes_ = 0;
    QSet<QList<qsizetype>> lists_;
    QSet<std::pair<ColumnType, QList<qsizetype>>> singles_; // a single pair's variables, by type
};

// Whether the connection's engine answers a block's statements as each is done: the embedded
// engine does; a remote client hands a request's answers out in batches.
bool answersTableByTable(const db::SqlConnection &connection);
// The tables a block's server may be at, when `answered` of its statements have: the next, when
// it answers table by table, otherwise each table not yet answered.
QList<QByteArray> tablesUnderway(const QList<BlockTable> &chunk, qsizetype answered, bool byTable);

// Runs the statements as one block in the connection's transaction, whose every pair fits its
// column's type; each statement's rows are posted as the server finishes it.
void runPassBlock(db::Channels &channels, const QList<BlockTable> &tables, const QList<CodePair> &pairs, BlockWork work,
                  const PostAnswer &post);
// The same, each statement's rows together once the block is done.
QList<quint64> runPassBlock(db::Channels &channels, const QList<BlockTable> &tables, const QList<CodePair> &pairs,
                            BlockWork work);

} // namespace vondal::rename
