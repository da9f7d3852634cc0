#include "row_counts.h"

#include "pass_block.h"
#include "rename_statement.h"

#include <QHash>
#include <QSet>

namespace vondal::rename {
namespace {

// Codes per statement; statements per request (two contexts each, within the server's 256); the
// block's text, as the rename's own blocks keep it; distinct codes per request, each two of its
// parameters, well within what one message holds.
constexpr qsizetype kCodesPerStatement = 100;
constexpr qsizetype kStatementsPerBlock = 100;
constexpr qsizetype kBlockBytes = 40 * 1024;
constexpr qsizetype kCodesPerBlock = 300;

// One request's statements, with its codes given once however many statements use them.
class CountBlock {
  public:
    bool fits(const CodesInColumn &column, const QStringList &codes) const
    {
        if (statements_.isEmpty())
            return true;
        qsizetype newCodes = 0;
        for (const QString &code : codes)
            newCodes += slotOf_.contains(code) ? 0 : 1;
        return statements_.size() < kStatementsPerBlock && slotOf_.size() + newCodes <= kCodesPerBlock &&
               bytes_ + bytesOf(column, codes) <= kBlockBytes;
    }
    void add(qsizetype position, const CodesInColumn &column, const QStringList &codes)
    {
        bytes_ += bytesOf(column, codes);
        BlockTable statement{position, column.table, column.column, column.type, {}};
        for (const QString &code : codes) {
            if (!slotOf_.contains(code)) {
                slotOf_.insert(code, codes_.size());
                codes_.append({0, code, code});
            }
            statement.pairs << slotOf_[code];
            declared_.insert({column.type, code});
        }
        statements_ << statement;
    }
    bool isEmpty() const { return statements_.isEmpty(); }
    void runInto(db::Channels &channels, QList<quint64> &counts) const
    {
        const QList<quint64> rows = runPassBlock(channels, statements_, codes_, BlockWork::Count);
        for (qsizetype k = 0; k < statements_.size(); ++k)
            counts[statements_[k].position] += rows[k];
    }

  private:
    // The statement's text, and the declaration and assignment of each code its type has not had.
    qsizetype bytesOf(const CodesInColumn &column, const QStringList &codes) const
    {
        const qsizetype names = quotedIdentifier(column.table).size() + quotedIdentifier(column.column).size();
        qsizetype bytes = 100 + names + codes.size() * 12;
        for (const QString &code : codes)
            if (!declared_.contains({column.type, code}))
                bytes += 90 + names;
        return bytes;
    }

    QList<BlockTable> statements_;
    QList<CodePair> codes_; // a code's "pair" holds it as its old code, the one counted
    QHash<QString, qsizetype> slotOf_;
    QSet<std::pair<ColumnType, QString>> declared_;
    qsizetype bytes_ = 0;
};

// A round trip shorter than this is a local one: embedded, or a server on this machine.
constexpr double kLocalRoundTripMs = 1.0;

// "SELECT COUNT(*) FROM t T JOIN (SELECT CAST(? AS TYPE OF COLUMN t.c) C FROM RDB$DATABASE UNION
// ALL ...) P ON T.c = P.C": the server joins each row to the codes through a hash table, where an
// IN list compares every row with every code.
quint64 countJoined(db::Channels &channels, const CodesInColumn &column, const QStringList &codes)
{
    const QByteArray target = quotedIdentifier(column.table), name = quotedIdentifier(column.column);
    const QByteArray typed = "CAST(? AS TYPE OF COLUMN " + target + '.' + name + ")";
    QByteArray sql = "SELECT COUNT(*) FROM " + target + " T JOIN (";
    for (qsizetype i = 0; i < codes.size(); ++i)
        sql += (i ? " UNION ALL SELECT " : "SELECT ") + typed + " C FROM RDB$DATABASE";
    channels.lookup.lookup(db::EncodedSql{sql + ") P ON T." + name + " = P.C"}, codes);
    return channels.lookup.fieldAsString(0).trimmed().toULongLong();
}

} // namespace

QList<quint64> countRowsHolding(db::Channels &channels, const QList<CodesInColumn> &columns)
{
    QList<quint64> counts(columns.size(), 0);
    // Where a request costs nothing, many codes are counted a table at a time through a join
    // (embedded, 100 codes over 200 tables of 5,000 rows: IN lists took about six seconds more);
    // over a distance, and a single code anywhere, in blocks of IN lists, a request per block.
    const bool joined = channels.connection.roundTripMs() < kLocalRoundTripMs;
    CountBlock block;
    for (qsizetype i = 0; i < columns.size(); ++i)
        for (qsizetype from = 0; from < columns[i].codes.size(); from += kCodesPerStatement) {
            const QStringList part = columns[i].codes.mid(from, kCodesPerStatement);
            if (joined && part.size() > 1) {
                counts[i] += countJoined(channels, columns[i], part);
                continue;
            }
            if (!block.fits(columns[i], part)) {
                block.runInto(channels, counts);
                block = CountBlock();
            }
            block.add(i, columns[i], part);
        }
    if (!block.isEmpty())
        block.runInto(channels, counts);
    return counts;
}

} // namespace vondal::rename
