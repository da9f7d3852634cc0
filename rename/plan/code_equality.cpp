#include "code_equality.h"

#include "rename/sql/rename_statement.h"
#include "row_counts.h"
#include "table_discovery.h"

#include <QCoreApplication>
#include <QHash>

namespace vondal::rename {
namespace {

constexpr qsizetype kComparisonsPerBlock = 300;
constexpr qsizetype kCodesPerBlock = 100;

// A code of the run: pair p's old or new code.
struct RunCode {
    qsizetype pair;
    bool isNew;
};

// The columns of one type that rename pairs, and the pairs they rename.
struct TypeUse {
    ColumnType type;
    QByteArray table; // the first such column, to declare variables by and to name
    QByteArray column;
    QList<qsizetype> pairs;
    QList<std::pair<QByteArray, QByteArray>> columns; // every such table and column
};

// The types of the columns that rename pairs; with `keepingNew`, also of those left out for an old
// code they cannot hold though they hold the new.
QList<TypeUse> typesInUse(const QList<PlannedPass> &passes, bool keepingNew = false)
{
    QList<TypeUse> uses;
    QHash<ColumnType, qsizetype> at;
    for (const PlannedPass &pass : passes)
        for (const PlannedTable &table : pass.tables) {
            const QList<qsizetype> pairs = keepingNew ? table.pairs + table.newCodeOnly : table.pairs;
            if (pairs.isEmpty())
                continue;
            const QByteArray column = columnName(pass.column).toLatin1();
            if (!at.contains(table.type)) {
                at.insert(table.type, uses.size());
                uses.append({table.type, table.table, column, {}, {}});
            }
            TypeUse &use = uses[at[table.type]];
            use.columns.append({table.table, column});
            for (qsizetype pair : pairs)
                if (!use.pairs.contains(pair))
                    use.pairs << pair;
        }
    return uses;
}

QString codeOf(const QList<CodePair> &pairs, RunCode code)
{
    return code.isNew ? pairs[code.pair].newCode : pairs[code.pair].oldCode;
}

QString withoutEndBlanks(QString code)
{
    while (code.endsWith(u' '))
        code.chop(1);
    return code;
}

QByteArray declaredAs(const TypeUse &use)
{
    return "TYPE OF COLUMN " + quotedIdentifier(use.table) + '.' + quotedIdentifier(use.column);
}

// For each comparison (a, b), whether the column type makes the two codes one, asked of the server.
QList<bool> askEqual(db::Channels &channels, const TypeUse &use, const QStringList &codes,
                     const QList<std::pair<qsizetype, qsizetype>> &comparisons)
{
    QList<bool> equal;
    for (qsizetype from = 0; from < comparisons.size();) {
        QList<qsizetype> used; // indices into codes
        QList<std::pair<qsizetype, qsizetype>> block;
        for (; from < comparisons.size() && block.size() < kComparisonsPerBlock; ++from) {
            const auto [a, b] = comparisons[from];
            const qsizetype more = (used.contains(a) ? 0 : 1) + (used.contains(b) ? 0 : 1);
            if (!block.isEmpty() && used.size() + more > kCodesPerBlock)
                break;
            for (qsizetype code : {a, b})
                if (!used.contains(code))
                    used << code;
            block.append(comparisons[from]);
        }
        qsizetype longest = 0;
        QStringList params;
        for (qsizetype code : used) {
            params << codes[code];
            longest = std::max(longest, codes[code].size());
        }
        const QByteArray codeType = codeParameterType(channels.connection, longest);
        QByteArray sql = "EXECUTE BLOCK (";
        for (qsizetype i = 0; i < used.size(); ++i)
            sql += (i ? ", C" : "C") + QByteArray::number(i) + ' ' + codeType + " = ?";
        sql += ") RETURNS (SAME VARCHAR(" + QByteArray::number(block.size()) + ") CHARACTER SET ASCII) AS ";
        for (qsizetype i = 0; i < used.size(); ++i)
            sql += "DECLARE V" + QByteArray::number(i) + ' ' + declaredAs(use) + "; ";
        sql += "BEGIN SAME = ''; ";
        for (qsizetype i = 0; i < used.size(); ++i)
            sql += "V" + QByteArray::number(i) + " = :C" + QByteArray::number(i) + "; ";
        for (const auto &[a, b] : block)
            sql += "SAME = SAME || IIF(V" + QByteArray::number(used.indexOf(a)) + " = V" +
                   QByteArray::number(used.indexOf(b)) + ", '1', '0'); ";
        channels.lookup.lookupOneRow(db::EncodedSql{sql + "SUSPEND; END"}, params);
        const QString answers = channels.lookup.fieldAsString(0);
        for (qsizetype i = 0; i < block.size(); ++i)
            equal << (i < answers.size() && answers[i] == u'1');
    }
    return equal;
}

// Every two of the texts whose keys are equal.
QList<std::pair<qsizetype, qsizetype>> sharingKey(const QStringList &texts, QString (*key)(QString))
{
    QHash<QString, QList<qsizetype>> alike;
    for (qsizetype i = 0; i < texts.size(); ++i)
        alike[key(texts[i])] << i;
    QList<std::pair<qsizetype, qsizetype>> pairs;
    for (const QList<qsizetype> &group : std::as_const(alike))
        for (qsizetype a = 0; a < group.size(); ++a)
            for (qsizetype b = a + 1; b < group.size(); ++b)
                pairs.append({group[a], group[b]});
    return pairs;
}

// Up to this many codes every two are compared by the server; a larger batch would cost requests
// by the square of its size.
constexpr qsizetype kCodesComparedExhaustively = 64;

// A key that codes equal under the usual collations share: case folded, accents and compatibility
// forms (full-width letters) removed, blanks at the end dropped, a number by its value.
QString looseKey(QString code)
{
    bool number = false;
    const double value = code.trimmed().toDouble(&number);
    if (number)
        return QStringLiteral("#") + QString::number(value, 'g', 17);
    QString key;
    for (QChar c : code.normalized(QString::NormalizationForm_KD))
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            key += c;
    return withoutEndBlanks(key.toCaseFolded());
}

// The comparisons to put to the server: every two codes of a run of usual size; in a larger
// batch, the codes that share a loose key.
QList<std::pair<qsizetype, qsizetype>> comparisonsToAsk(const QStringList &texts)
{
    QList<std::pair<qsizetype, qsizetype>> comparisons;
    if (texts.size() <= kCodesComparedExhaustively) {
        for (qsizetype a = 0; a < texts.size(); ++a)
            for (qsizetype b = a + 1; b < texts.size(); ++b)
                comparisons.append({a, b});
        return comparisons;
    }
    return sharingKey(texts, looseKey);
}

QString runCodeText(const QList<CodePair> &pairs, RunCode code)
{
    const QString text = code.isNew
                             ? QCoreApplication::translate("rename", "新員工代號 %1").arg(pairs[code.pair].newCode)
                             : QCoreApplication::translate("rename", "原員工代號 %1").arg(pairs[code.pair].oldCode);
    const int line = pairs[code.pair].line;
    return line > 0 ? QCoreApplication::translate("rename", "第 %1 行的%2").arg(line).arg(text) : text;
}

// The run's codes that the type makes one: refusals between pairs, and each pair's own.
void compareRunCodes(db::Channels &channels, const TypeUse &use, const QList<CodePair> &pairs, CodeEqualities &found)
{
    QList<RunCode> codes;
    QStringList texts;
    for (qsizetype pair : use.pairs)
        for (bool isNew : {false, true}) {
            codes.append({pair, isNew});
            texts << codeOf(pairs, {pair, isNew});
        }
    // The pairs of codes the type makes one: found by their text where the column compares bytes,
    // else by asking the server of every two.
    QList<std::pair<qsizetype, qsizetype>> equal;
    if (use.type.comparesBytes()) {
        equal = sharingKey(texts, withoutEndBlanks);
    } else {
        const QList<std::pair<qsizetype, qsizetype>> comparisons = comparisonsToAsk(texts);
        const QList<bool> answers = askEqual(channels, use, texts, comparisons);
        for (qsizetype i = 0; i < comparisons.size(); ++i)
            if (answers[i])
                equal.append(comparisons[i]);
    }
    const QString column = QStringLiteral("%1.%2").arg(readableCatalogName(use.table), QString::fromLatin1(use.column));
    for (const auto &[first, second] : equal) {
        const RunCode a = codes[first], b = codes[second];
        if (a.pair == b.pair) {
            found.oldIsNew.insert({use.type, a.pair});
            continue;
        }
        found.refusals << QCoreApplication::translate("rename", "%1 與%2 在 %3 中視為同一個代號..!")
                              .arg(runCodeText(pairs, a), runCodeText(pairs, b), column);
    }
}

// For each old code (or new code), the code of another employee than the pair's own that the type
// makes one with it (empty when none).
QStringList otherEmployeesAlike(db::Channels &channels, const TypeUse &use, const QList<CodePair> &pairs,
                                bool newCodes = false)
{
    QStringList others(use.pairs.size());
    for (qsizetype from = 0; from < use.pairs.size(); from += kCodesPerBlock) {
        const QList<qsizetype> part = use.pairs.mid(from, kCodesPerBlock);
        QStringList params;
        qsizetype longest = 0;
        // Each pair's code compared, then its two codes as EMPLOYEE holds them: the pair's own
        // employee, before and after.
        for (qsizetype pair : part)
            params << codeOf(pairs, {pair, newCodes});
        for (qsizetype pair : part)
            params << pairs[pair].oldCode << pairs[pair].newCode;
        for (const QString &param : params)
            longest = std::max(longest, param.size());
        const QByteArray codeType = codeParameterType(channels.connection, longest);
        QByteArray sql = "EXECUTE BLOCK (";
        for (qsizetype i = 0; i < part.size(); ++i)
            sql += (i ? ", C" : "C") + QByteArray::number(i) + ' ' + codeType + " = ?";
        for (qsizetype i = 0; i < part.size(); ++i)
            sql += ", Q" + QByteArray::number(i) + ' ' + codeType + " = ?, R" + QByteArray::number(i) + ' ' + codeType +
                   " = ?";
        sql += ") RETURNS (I INTEGER, OTHER TYPE OF COLUMN EMPLOYEE.EMPLOYEE_ID) AS "
               "DECLARE E TYPE OF COLUMN EMPLOYEE.EMPLOYEE_ID; DECLARE V " +
               declaredAs(use) + "; ";
        for (qsizetype i = 0; i < part.size(); ++i)
            sql += "DECLARE O" + QByteArray::number(i) + ' ' + declaredAs(use) + "; DECLARE P" + QByteArray::number(i) +
                   " TYPE OF COLUMN EMPLOYEE.EMPLOYEE_ID; DECLARE N" + QByteArray::number(i) +
                   " TYPE OF COLUMN EMPLOYEE.EMPLOYEE_ID; ";
        sql += "BEGIN ";
        // A code EMPLOYEE cannot hold is nobody's there.
        for (qsizetype i = 0; i < part.size(); ++i)
            sql += "O" + QByteArray::number(i) + " = :C" + QByteArray::number(i) + "; BEGIN P" + QByteArray::number(i) +
                   " = :Q" + QByteArray::number(i) + "; WHEN ANY DO P" + QByteArray::number(i) +
                   " = NULL; END BEGIN N" + QByteArray::number(i) + " = :R" + QByteArray::number(i) +
                   "; WHEN ANY DO N" + QByteArray::number(i) + " = NULL; END ";
        // A code the column cannot hold is like no code of its.
        sql += "FOR SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE EMPLOYEE_ID IS NOT NULL INTO :E DO BEGIN "
               "BEGIN V = :E; WHEN ANY DO V = NULL; END "
               "IF (V IS NOT NULL) THEN BEGIN ";
        for (qsizetype i = 0; i < part.size(); ++i)
            sql += "IF (V = O" + QByteArray::number(i) + " AND E IS DISTINCT FROM P" + QByteArray::number(i) +
                   " AND E IS DISTINCT FROM N" + QByteArray::number(i) + ") THEN BEGIN I = " + QByteArray::number(i) +
                   "; OTHER = E; SUSPEND; END ";
        sql += "END END END";
        channels.lookup.lookup(db::EncodedSql{sql}, params);
        for (; !channels.lookup.eof(); channels.lookup.next()) {
            const qsizetype i = from + channels.lookup.fieldAsString(0).trimmed().toInt();
            if (i < others.size() && others[i].isEmpty())
                others[i] = channels.lookup.fieldAsString(1);
        }
    }
    return others;
}

// An old code that the type makes one with another employee's: refused where a column of the type
// holds rows of either, since its statement would take both.
void compareWithOtherEmployees(db::Channels &channels, const TypeUse &use, const QList<CodePair> &pairs,
                               CodeEqualities &found)
{
    const QStringList others = otherEmployeesAlike(channels, use, pairs);
    for (qsizetype i = 0; i < use.pairs.size(); ++i) {
        if (others[i].isEmpty())
            continue;
        const CodePair &pair = pairs[use.pairs[i]];
        QList<CodesInColumn> columns;
        for (const auto &[table, column] : use.columns)
            columns.append({table, column, use.type, {pair.oldCode}});
        const QList<quint64> rows = countRowsHolding(channels, columns);
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (rows[c] > 0) {
                found.refusals << QCoreApplication::translate(
                                      "rename", "%1 在 %2.%3 中與員工代號 %4 視為同一個代號，%5 筆資料分不出是誰的..!")
                                      .arg(runCodeText(pairs, {use.pairs[i], false}),
                                           readableCatalogName(columns[c].table),
                                           QString::fromLatin1(columns[c].column), others[i].trimmed())
                                      .arg(rows[c]);
                break;
            }
    }
}

// A new code that the type makes one with another employee's: refused where a column of the type
// holds rows of either, since afterwards they could not be told apart; no merge makes it right.
void compareNewWithOtherEmployees(db::Channels &channels, const TypeUse &use, const QList<CodePair> &pairs,
                                  const QList<PlannedPass> &passes, CodeEqualities &found)
{
    const QStringList others = otherEmployeesAlike(channels, use, pairs, true);
    for (qsizetype i = 0; i < use.pairs.size(); ++i) {
        if (others[i].isEmpty())
            continue;
        const qsizetype index = use.pairs[i];
        const CodePair &pair = pairs[index];
        QList<CodesInColumn> columns;
        for (const PlannedPass &pass : passes)
            for (const PlannedTable &table : pass.tables) {
                if (!(table.type == use.type))
                    continue;
                const QByteArray column = columnName(pass.column).toLatin1();
                if (table.pairs.contains(index))
                    columns.append({table.table, column, use.type, {pair.oldCode, pair.newCode}});
                else if (table.newCodeOnly.contains(index))
                    columns.append({table.table, column, use.type, {pair.newCode}});
            }
        const QList<quint64> rows = countRowsHolding(channels, columns);
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (rows[c] > 0) {
                found.refusals << QCoreApplication::translate(
                                      "rename",
                                      "%1 在 %2.%3 中與員工代號 %4 視為同一個代號，更新後 %5 筆資料分不出是誰的..!")
                                      .arg(runCodeText(pairs, {index, true}), readableCatalogName(columns[c].table),
                                           QString::fromLatin1(columns[c].column), others[i].trimmed())
                                      .arg(rows[c]);
                break;
            }
    }
}

} // namespace

CodeEqualities findCodeEqualities(db::Channels &channels, const QList<PlannedPass> &passes,
                                  const QList<CodePair> &pairs)
{
    CodeEqualities found;
    for (const TypeUse &use : typesInUse(passes)) {
        compareRunCodes(channels, use, pairs, found);
        if (!use.type.comparesBytes())
            compareWithOtherEmployees(channels, use, pairs, found);
    }
    for (const TypeUse &use : typesInUse(passes, true))
        if (!use.type.comparesBytes())
            compareNewWithOtherEmployees(channels, use, pairs, passes, found);
    return found;
}

} // namespace vondal::rename
