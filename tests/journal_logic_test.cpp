// What the journal's records mean, on values: which runs can be taken back or finished, what
// --history shows of them, and the file's words read back as they were written. No database and
// no program started: the command line's decisions are functions of the records.
#include "cli/finish_plan.h"
#include "cli/history_table.h"
#include "cli/later_runs.h"
#include "cli/undo_plan.h"
#include "rename/journal/journal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace vondal;
using rename::JournalOutcome;
using rename::JournalRecord;

namespace {

// A record of a run in one database, section `section`, renaming old -> new.
JournalRecord inOne(const QString &id, const QString &section, const QString &oldCode, const QString &newCode,
                    JournalOutcome outcome = JournalOutcome::Renamed)
{
    // Pairs run old code first, then new. Fields not set here, such as run, undoes, finishes and
    // merged, keep their defaults; a case that needs one sets it on its own copy.
    JournalRecord record;
    // A fixed time, the same for every record built here. Where a case needs a later run, the
    // record's place in the list says so, not its time.
    record.time = QDateTime(QDate(2027, 1, 4), QTime(9, 0), Qt::UTC);
    record.user = QStringLiteral("admin");
    record.database = QStringLiteral("/shop/") + section + QStringLiteral(".fdb");
    record.connection = section;
    record.id = id;
    record.pairs = {{oldCode, newCode}};
    record.outcome = outcome;
    // One change of 3 rows in SALES.EMPLOYEE_ID, which the history test expects as the row count.
    // The first field, the section, stays empty for a run in one database; chainRun fills it in
    // for each section.
    record.changes = {{QString(), QStringLiteral("EMPLOYEE_ID"), QStringLiteral("SALES"), 3, {}, {}}};
    return record;
}

// An undo is a run of its own that goes the other way: for r1 renaming A001 -> A009 it renames
// A009 -> A001 in the same section and names r1 in `undoes`. Only the first pair is reversed, so
// the undone record must have one.
JournalRecord undoOf(const QString &id, const JournalRecord &undone, JournalOutcome outcome = JournalOutcome::Renamed)
{
    JournalRecord record = inOne(id, undone.connection, undone.pairs[0].newCode, undone.pairs[0].oldCode, outcome);
    record.undoes = undone.id;
    return record;
}

// A run over `sections` as the journal holds one: "prepared", then how it ended, under the run's id.
QList<JournalRecord> chainRun(const QString &id, const QStringList &sections, const QString &oldCode,
                              const QString &newCode, JournalOutcome ending)
{
    // inOne builds a database path from its section, which does not suit a chain, so the fields
    // that name the place are replaced below.
    JournalRecord prepared = inOne(id, QString(), oldCode, newCode, JournalOutcome::Prepared);
    prepared.connection.clear();
    // A chain names its sections in the database field, joined by commas, as in "North,South"; the
    // history shows that text as it is.
    prepared.database = sections.join(u',');
    prepared.run = id;
    // Nothing has been changed yet at "prepared". Cleared before the copy below is made, so that
    // the ending holds just the changes added for its sections.
    prepared.changes.clear();
    JournalRecord ended = prepared;
    ended.outcome = ending;
    // Two rows for each section, so a chain over North and South counts 4 rows in all.
    for (const QString &section : sections)
        ended.changes.append({section, QStringLiteral("EMPLOYEE_ID"), QStringLiteral("SALES"), 2, {}, {}});
    return {prepared, ended};
}

// Why a plan was refused, or nothing when it was made.
template <typename Plan> QString refusalOf(const std::variant<Plan, QString> &plan)
{
    // A made plan and an empty refusal look the same here, so a case that expects a plan also
    // checks which alternative the variant holds.
    return std::holds_alternative<QString>(plan) ? std::get<QString>(plan) : QString();
}

// Finds one run by its id among the attempts that cli::attempts groups from the records, so a
// chain's "prepared" and its ending come back together. An id that is not there gives an empty
// list.
QList<JournalRecord> attemptOf(const QList<JournalRecord> &records, const QString &id)
{
    for (const QList<JournalRecord> &attempt : cli::attempts(records))
        if (cli::attemptId(attempt) == id)
            return attempt;
    return {};
}

} // namespace

// Qt Test calls a slot whose name ends in _data first, then runs the slot of the same name once
// for each row it added. The planning cases work on lists in memory; those that go through the
// journal's file first point XDG_STATE_HOME at a temporary directory of their own.
class JournalLogicTest : public QObject {
    Q_OBJECT

  private slots:
    void everyOutcomeKeepsItsWord();
    void recordsReadBackAsWritten();
    void aLineOfAnotherWordIsDamaged();
    void whatCanBeTakenBack_data();
    void whatCanBeTakenBack();
    void anUndoReversesThePairsAndCountsTheRowsGiven();
    void whatCanBeFinished_data();
    void whatCanBeFinished();
    void historyShowsEachAttemptOnce();
    void historyFromTheEndAgreesWithTheWhole();
};

// Checks the words in both directions, since the file holds the word and the program works with
// the outcome: a word changed on one side alone would leave records that no longer read back.
void JournalLogicTest::everyOutcomeKeepsItsWord()
{
    const QList<std::pair<JournalOutcome, QString>> words{
        {JournalOutcome::Renamed, "renamed"},
        {JournalOutcome::RolledBack, "rolled back"},
        {JournalOutcome::Refused, "refused"},
        {JournalOutcome::NotStarted, "not started"},
        {JournalOutcome::Unknown, "unknown"},
        {JournalOutcome::Prepared, "prepared"},
        {JournalOutcome::InLimbo, "in limbo"},
        {JournalOutcome::RecoveredCommitted, "recovered: committed"},
        {JournalOutcome::RecoveredRolledBack, "recovered: rolled back"},
    };
    for (const auto &[outcome, word] : words) {
        QCOMPARE(rename::journalWord(outcome), word);
        QCOMPARE(rename::journalOutcomeNamed(word), outcome);
    }
    // A word must match whole and in its own case: neither a capital letter nor the common
    // beginning of the two "recovered: ..." words is enough.
    QVERIFY(!rename::journalOutcomeNamed(u"Renamed"));
    QVERIFY(!rename::journalOutcomeNamed(u"recovered"));
    QVERIFY(!rename::journalOutcomeNamed(u""));

    // A run's end as it is recorded: a stop or an error before the run began did not start it.
    rename::RunEnd end{rename::Outcome::Interrupted};
    // The end counts as begun until it is told otherwise, so an interrupted run is one that was
    // rolled back.
    QCOMPARE(rename::journalOutcomeOf(end), JournalOutcome::RolledBack);
    end.begun = false;
    QCOMPARE(rename::journalOutcomeOf(end), JournalOutcome::NotStarted);
    // `begun` is still false here: a refusal keeps its own word and does not turn into "not
    // started".
    end.outcome = rename::Outcome::Refused;
    QCOMPARE(rename::journalOutcomeOf(end), JournalOutcome::Refused);
}

void JournalLogicTest::recordsReadBackAsWritten()
{
    QTemporaryDir state;
    // Set before the first append, so that the journal is written and read under the temporary
    // directory, which is removed when `state` goes out of scope.
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    JournalRecord written = inOne(QStringLiteral("0123456789ab"), QStringLiteral("North"), QStringLiteral("A001"),
                                  QStringLiteral("陳B002"));
    // The current time carries milliseconds, unlike the whole hour inOne gives; the comparison
    // below would show them being lost.
    written.time = QDateTime::currentDateTimeUtc();
    // The journal keeps one record to a line, so a line break inside a text must be written in a
    // form that does not split the record.
    written.detail = QStringLiteral("第一行\n第二行");
    written.undoes = QStringLiteral("fedcba987654");
    written.mergeAllowed = true;
    written.merged = {{QString(), QStringLiteral("CHG_USER"), QStringLiteral("SALES"), QStringLiteral("A001"),
                       QStringLiteral("陳B002"), 4}};
    written.retries = {QStringLiteral("update conflicts with concurrent update")};
    written.changes[0].triggers = {QStringLiteral("SALES_BU (before)")};
    written.durationMs = 1234;
    QVERIFY(rename::appendToJournal(written));
    // The same record with another outcome: it must come back as a second record, after the first,
    // and not replace it.
    JournalRecord prepared = written;
    prepared.outcome = JournalOutcome::Prepared;
    QVERIFY(rename::appendToJournal(prepared));

    const QList<JournalRecord> read = rename::journalRecords();
    QCOMPARE(read.size(), 2);
    const JournalRecord &back = read[0];
    QCOMPARE(back.time.toMSecsSinceEpoch(), written.time.toMSecsSinceEpoch());
    QCOMPARE(back.outcome, JournalOutcome::Renamed);
    QCOMPARE(read[1].outcome, JournalOutcome::Prepared);
    QCOMPARE(back.pairs.size(), 1);
    QCOMPARE(back.pairs[0].newCode, QStringLiteral("陳B002"));
    QCOMPARE(back.detail, written.detail);
    QCOMPARE(back.undoes, written.undoes);
    QCOMPARE(back.connection, QStringLiteral("North"));
    QVERIFY(back.mergeAllowed);
    QCOMPARE(back.merged.size(), 1);
    QCOMPARE(back.merged[0].rows, 4u);
    QCOMPARE(back.retries, written.retries);
    QCOMPARE(back.changes.size(), 1);
    QCOMPARE(back.changes[0].rows, 3u);
    QCOMPARE(back.changes[0].triggers, written.changes[0].triggers);
    QCOMPARE(back.durationMs, 1234);
    qunsetenv("XDG_STATE_HOME");
}

// Puts a line the reader can't accept between two good ones. The good ones must both be read, and
// the bad one reported by its place in the file.
void JournalLogicTest::aLineOfAnotherWordIsDamaged()
{
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    QVERIFY(rename::appendToJournal(inOne("1", "North", "A001", "A002")));
    {
        // The file is closed at the end of this block, which writes out what it buffers, so the
        // line is in place before the next record is appended.
        QFile file(rename::journalPath());
        QVERIFY(file.open(QIODevice::Append));
        // Well-formed JSON, but "finished" is not one of the outcome words.
        file.write(R"({"time":"2027-01-04T09:00:00.000Z","user":"u","database":"d","pairs":[],)"
                   R"("outcome":"finished","changes":[],"durationMs":5})"
                   "\n");
    }
    QVERIFY(rename::appendToJournal(inOne("2", "North", "A002", "A003")));
    QList<qint64> damaged;
    const QList<JournalRecord> read = rename::journalRecords(&damaged);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[1].id, QStringLiteral("2"));
    // Lines are counted from 1: the damaged one is the second of three.
    QCOMPARE(damaged, QList<qint64>{2});
    qunsetenv("XDG_STATE_HOME");
}

// Each row gives the whole journal, the run to take back and the refusal expected, word for word.
// Most rows start from r1, which renamed A001 -> A009 in North, and add what happened after it.
void JournalLogicTest::whatCanBeTakenBack_data()
{
    QTest::addColumn<QList<JournalRecord>>("records");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("refusal"); // empty: an undo can be planned

    const JournalRecord first = inOne("r1", "North", "A001", "A009");
    QTest::newRow("renamed") << QList<JournalRecord>{first} << "r1"
                             << "";
    QTest::newRow("rolled back") << QList<JournalRecord>{inOne("r1", "North", "A001", "A009",
                                                               JournalOutcome::RolledBack)}
                                 << "r1"
                                 << "執行 r1 的結果是「已復原」，沒有可撤回的更新..!";
    // The same two records as in the next row; only the run asked about differs, the undo here and
    // the run it took back there.
    QTest::newRow("an undo") << QList<JournalRecord>{first, undoOf("u1", first)} << "u1"
                             << "執行 u1 是一次撤回，不能再撤回；請改為再更新一次..!";
    QTest::newRow("taken back already") << QList<JournalRecord>{first, undoOf("u1", first)} << "r1"
                                        << "執行 r1 已由執行 u1 撤回..!";
    QTest::newRow("an undo that failed takes nothing back")
        << QList<JournalRecord>{first, undoOf("u1", first, JournalOutcome::Refused)} << "r1"
        << "";
    // The undo would look for A009, but r2 has since moved that code on to A010.
    QTest::newRow("its new code renamed again")
        << QList<JournalRecord>{first, inOne("r2", "North", "A009", "A010")} << "r1"
        << "執行 r1 之後，執行 r2 又更新了 A009 -> A010，不能撤回..!";
    // r2 used the same code in South, another database, so North still has what r1 left there.
    QTest::newRow("its code renamed again elsewhere")
        << QList<JournalRecord>{first, inOne("r2", "South", "A009", "A010")} << "r1"
        << "";
    // undoOf takes just the id, section and first pair from the record it is given, so an equal
    // copy of r2 will do. With r2 taken back, A009 is in use again and r1 can be undone.
    QTest::newRow("a later rename that was taken back")
        << QList<JournalRecord>{first, inOne("r2", "North", "A009", "A010"),
                                undoOf("u2", inOne("r2", "North", "A009", "A010"))}
        << "r1"
        << "";
    QTest::newRow("a later rename of other codes")
        << QList<JournalRecord>{first, inOne("r2", "North", "B001", "B002")} << "r1"
        << "";
    JournalRecord noSection = first;
    noSection.connection.clear();
    QTest::newRow("recorded without its section") << QList<JournalRecord>{noSection} << "r1"
                                                  << "執行 r1 的紀錄沒有記下連線設定的節名，無法撤回..!";
    // Two rows had A009 before r1 ran. Afterwards nothing in the code tells them from the renamed
    // ones, so going back to A001 would take them along.
    JournalRecord merged = first;
    merged.merged = {{QString(), "EMPLOYEE_ID", "SALES", "A001", "A009", 2}};
    QTest::newRow("merged histories")
        << QList<JournalRecord>{merged} << "r1"
        << "執行 r1 合併了資料，撤回會把合併進來的資料一併改走，不能撤回：\nSALES.EMPLOYEE_ID 有 2 筆原本使用 A009 "
           "的資料併入了 A001";
    QTest::newRow("a chain that renamed")
        << chainRun("c1", {"North", "South"}, "A001", "A009", JournalOutcome::Renamed) << "c1"
        << "";
    QTest::newRow("a chain in limbo") << chainRun("c1", {"North", "South"}, "A001", "A009", JournalOutcome::InLimbo)
                                      << "c1"
                                      << "執行 c1 的結果是「未決」，沒有可撤回的更新..!";
    // Three records under one run: prepared, in limbo, recovered. The last one decides, so the
    // chain refused in the row above can be taken back here.
    QList<JournalRecord> recovered = chainRun("c1", {"North", "South"}, "A001", "A009", JournalOutcome::InLimbo);
    JournalRecord resolved = recovered.last();
    resolved.outcome = JournalOutcome::RecoveredCommitted;
    resolved.detail = "transaction 42: the witness committed";
    recovered << resolved;
    QTest::newRow("a chain committed by the recovery") << recovered << "c1"
                                                       << "";
}

// The plan is made from all the records, not just the attempt's own, because a later run can rule
// the undo out.
void JournalLogicTest::whatCanBeTakenBack()
{
    QFETCH(QList<JournalRecord>, records);
    QFETCH(QString, id);
    QFETCH(QString, refusal);
    const QList<JournalRecord> attempt = attemptOf(records, id);
    // Guards the case itself: a mistyped id would otherwise hand the planner an empty attempt.
    QVERIFY(!attempt.isEmpty());
    const std::variant<cli::UndoPlan, QString> plan = cli::planUndo(records, attempt);
    if (refusal.isEmpty()) {
        QVERIFY2(std::holds_alternative<cli::UndoPlan>(plan), qPrintable(refusalOf(plan)));
        QCOMPARE(std::get<cli::UndoPlan>(plan).id, id);
    } else {
        QCOMPARE(refusalOf(plan), refusal);
    }
}

void JournalLogicTest::anUndoReversesThePairsAndCountsTheRowsGiven()
{
    QList<JournalRecord> records = chainRun("c1", {"North", "South"}, "A001", "A009", JournalOutcome::Renamed);
    // The last record is the chain's ending, the one with changes. South now has two: 2 rows in
    // EMPLOYEE_ID and 5 in CHG_USER, the latter with a trigger that fired.
    records.last().changes.append({"South", "CHG_USER", "SALES", 5, {"SALES_BU (before)"}, {}});
    const auto plan = cli::planUndo(records, attemptOf(records, "c1"));
    QVERIFY(std::holds_alternative<cli::UndoPlan>(plan));
    const cli::UndoPlan &undo = std::get<cli::UndoPlan>(plan);
    // South stands in two changes but is listed once, in the chain's order.
    QCOMPARE(undo.sections, (QStringList{"North", "South"}));
    QCOMPARE(undo.pairs.size(), 1);
    QCOMPARE(undo.pairs[0].oldCode, QStringLiteral("A009"));
    QCOMPARE(undo.pairs[0].newCode, QStringLiteral("A001"));
    // Answers how many rows the original run gave the new code in a section, column and table,
    // with 0 for a place it did not record.
    const rename::RowsGiven given = cli::rowsGivenBy(undo);
    QCOMPARE(given("North", "EMPLOYEE_ID", "SALES"), 2u);
    QCOMPARE(given("south", "CHG_USER", "SALES"), 5u); // sections compare as the connections file's do
    QCOMPARE(given("North", "CHG_USER", "SALES"), 0u);
    QCOMPARE(cli::triggerLines(undo),
             QStringList{"原更新在 South SALES.CHG_USER 引發了觸發程序 SALES_BU (before)；它們寫入的資料不會還原..!"});
}

// Finishing goes the same way as the run, from the old code to the new one, so the rows that
// refuse differ from those for an undo: here it is the old code, A001, that must not have been
// given out again.
void JournalLogicTest::whatCanBeFinished_data()
{
    QTest::addColumn<QList<JournalRecord>>("records");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("refusal");

    const JournalRecord first = inOne("r1", "North", "A001", "A009");
    JournalRecord finish = inOne("f1", "North", "A001", "A009");
    finish.finishes = "r1";
    QTest::newRow("renamed") << QList<JournalRecord>{first} << "r1"
                             << "";
    // An earlier finish, linked by `finishes`, does not stand in the way of another, unlike an
    // undo that has already been made.
    QTest::newRow("finished before: again") << QList<JournalRecord>{first, finish} << "r1"
                                            << "";
    QTest::newRow("taken back") << QList<JournalRecord>{first, undoOf("u1", first)} << "r1"
                                << "執行 r1 已由執行 u1 撤回，不能完成..!";
    QTest::newRow("an undo") << QList<JournalRecord>{first, undoOf("u1", first)} << "u1"
                             << "執行 u1 是一次撤回，沒有可完成的資料..!";
    QTest::newRow("not started") << QList<JournalRecord>{inOne("r1", "North", "A001", "A009",
                                                               JournalOutcome::NotStarted)}
                                 << "r1"
                                 << "執行 r1 的結果是「未開始」，沒有可完成的更新..!";
    // r2 gave A001 to what used to be B001. Finishing r1 would rename those rows to A009 as well.
    QTest::newRow("its old code given again")
        << QList<JournalRecord>{first, inOne("r2", "North", "B001", "A001")} << "r1"
        << "執行 r1 之後，執行 r2 又更新了 B001 -> A001，不能完成..!";
}

void JournalLogicTest::whatCanBeFinished()
{
    QFETCH(QList<JournalRecord>, records);
    QFETCH(QString, id);
    QFETCH(QString, refusal);
    const auto plan = cli::planFinish(records, attemptOf(records, id));
    if (refusal.isEmpty()) {
        QVERIFY2(std::holds_alternative<cli::FinishPlan>(plan), qPrintable(refusalOf(plan)));
        const cli::FinishPlan &finish = std::get<cli::FinishPlan>(plan);
        QCOMPARE(finish.pairs.size(), 1);
        QCOMPARE(finish.pairs[0].oldCode, QStringLiteral("A001")); // its own pairs, not reversed
    } else {
        QCOMPARE(refusalOf(plan), refusal);
    }
}

// Four records make three lines, oldest first: r1, the chain (its two records as one) and the undo
// of r1.
void JournalLogicTest::historyShowsEachAttemptOnce()
{
    // The ids are twelve characters long so that their shortening to eight shows, as in
    // "c1bbbbbb".
    const JournalRecord first = inOne("r1aaaaaaaaaa", "North", "A001", "A009");
    QList<JournalRecord> records{first};
    records << chainRun("c1bbbbbbbbbb", {"North", "South"}, "B001", "B009", JournalOutcome::Renamed);
    records << undoOf("u1cccccccccc", first);
    // A filter that lets every attempt through, so that only the count limits the lines.
    const auto every = [](const QList<JournalRecord> &) { return true; };
    const QList<cli::HistoryLine> lines = cli::historyLines(records, 10, every);
    QCOMPARE(lines.size(), 3);
    // The mark that r1 was taken back comes from the undo's record, two attempts later.
    QCOMPARE(lines[0].outcome, QStringLiteral("已更新（已撤回）"));
    QCOMPARE(lines[0].codes, QStringLiteral("A001 -> A009"));
    QCOMPARE(lines[0].rows, 3u);
    QCOMPARE(lines[1].outcome, QStringLiteral("已更新")); // the chain's ending, not its "prepared"
    QCOMPARE(lines[1].database, QStringLiteral("North,South"));
    QCOMPARE(lines[1].run, QStringLiteral("c1bbbbbb"));
    QCOMPARE(lines[1].rows, 4u);
    QCOMPARE(lines[2].outcome, QStringLiteral("已更新（撤回 r1aaaaaa）"));
    // The limit keeps the newest attempts: with 1, only the undo A009 -> A001 is left.
    QCOMPARE(cli::historyLines(records, 1, every).size(), 1);
    QCOMPARE(cli::historyLines(records, 1, every).first().codes, QStringLiteral("A009 -> A001"));
}

void JournalLogicTest::historyFromTheEndAgreesWithTheWhole()
{
    // A chain left in limbo and resolved by --recover much later: read from the end, its line
    // still shows how it finally ended, and it is counted once.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    // And a chain whose ending was written after another program's record: its line begins at its
    // "prepared", however far back.
    QList<JournalRecord> records = chainRun("c1", {"North", "South"}, "A001", "A009", JournalOutcome::InLimbo);
    for (int i = 0; i < 5; ++i)
        records << inOne(QStringLiteral("r%1").arg(i), "East", QStringLiteral("E%1").arg(i), "E999");
    // records[1] is the chain's "in limbo" record. The copy keeps its id and run, which ties the
    // recovery to that chain across the five runs in between.
    JournalRecord resolved = records[1];
    resolved.outcome = JournalOutcome::RecoveredCommitted;
    resolved.detail = "transaction 42: the witness committed";
    records << resolved;
    const QList<JournalRecord> later = chainRun("c2", {"West"}, "W001", "W009", JournalOutcome::Renamed);
    // c2 is prepared, r9 is written, then c2 ends. The journal now holds eleven records: c1's
    // first two at 0 and 1, r0 to r4 at 2 to 6, the recovery at 7, and these three at 8 to 10.
    records << later.first() << inOne("r9", "East", "E9", "E999") << later.last();
    // Spaces the records a minute apart in journal order. `later` holds separate copies, which
    // keep the original time.
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].time = records[i].time.addSecs(60 * i);
    for (const JournalRecord &record : std::as_const(records))
        QVERIFY(rename::appendToJournal(record));
    const auto every = [](const QList<JournalRecord> &) { return true; };
    // 1 and 2 cut between r9 and c2, whose records enclose it; at 6 the recovery record lies
    // within reach of the end though c1's own line comes first of all; 20 is more than there are.
    for (int count : {1, 2, 3, 6, 20}) {
        rename::JournalFromEnd journal;
        const QList<cli::HistoryLine> fromEnd = cli::recentHistoryLines(journal, count, every);
        const QList<cli::HistoryLine> whole = cli::historyLines(rename::journalRecords(), count, every);
        // Compared as printed tables, so any difference a user could see fails the case.
        QCOMPARE(cli::historyTable(fromEnd), cli::historyTable(whole));
    }
    rename::JournalFromEnd journal;
    const QList<cli::HistoryLine> all = cli::recentHistoryLines(journal, 20, every);
    // Eight attempts from eleven records: c1, r0 to r4, c2 and r9.
    QCOMPARE(all.size(), 8);
    QCOMPARE(all.first().outcome, QStringLiteral("補救：已提交"));
    // c2 comes before r9 and shows the time of its "prepared", record 8 and so eight minutes after
    // the start, not that of its ending.
    QCOMPARE(all[6].time, later.first().time.addSecs(60 * 8).toString(Qt::ISODate));
    qunsetenv("XDG_STATE_HOME");
}

// Runs the slots without a GUI application. The generated .moc is included below because the
// Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(JournalLogicTest)
#include "journal_logic_test.moc"
