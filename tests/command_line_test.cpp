// The rename from a terminal, run as the real program with no display at all: its exit code for
// each outcome, its texts, and the database checked after each.
#include "crossed_shop.h"
#include "fixture/channels.h"
#include "fixture/slow_trigger.h"
#include "program_run.h"
#include "workspace.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <csignal>

using namespace vondal;
using namespace vondal::testing;
using vondal::fixture::Channels;

namespace {

// SLOW takes three seconds to rename, long enough to interrupt.
const QString kShop =
    crossedShopScript(QStringLiteral("CREATE TABLE SLOW (EMPLOYEE_ID VARCHAR(10));\n"
                                     "COMMIT;\n"
                                     "INSERT INTO SLOW VALUES ('A002');\n"
                                     "COMMIT;\n") +
                      fixture::slowUpdateTrigger(QStringLiteral("SLOW_RENAME"), QStringLiteral("SLOW"), 3000));
// The branch put in front has three columns because the parts of a UNION must agree in number, so
// SLOW's row comes back as "W|A002|" with an empty last field. outcomes() and batch() expect that
// shape after a rename, as in "W|A009|"; a change to these columns must be made in their lists
// too.
const QString kCodes = crossedShopCodes(QStringLiteral("SELECT 'W', EMPLOYEE_ID, '' FROM SLOW UNION ALL "));

using Run = ProgramRun;

} // namespace

// QtTest runs each private slot as a test and finds the others by name: init() before each test,
// and a slot ending in _data to fill the table of the slot it is named after. A test function runs
// once per row of its table, so a new case usually needs a new row and no new code.
class CommandLineTest : public QObject {
    Q_OBJECT
  private slots:
    // Called before every row, not just before every function. A row that renames therefore cannot
    // disturb the next one, at the cost of building a database each time.
    void init();
    void usageErrorsSayWhatIsWrong_data();
    void usageErrorsSayWhatIsWrong();
    void outcomes_data();
    void outcomes();
    void dryRunCountsWhatTheRenameChanges();
    void interruptedRenameRollsBack();
    void journalFileIsTheOwnersAlone();
    void batchReportsEveryProblemAtOnce_data();
    void batchReportsEveryProblemAtOnce();
    void batch_data();
    void batch();
    void renameGoesOnWhenTheJournalCannotBeWritten();
    void messagesNameWhatIsWrong_data();
    void messagesNameWhatIsWrong();
    void textsFollowTheLocale_data();
    void textsFollowTheLocale();
    void historyShowsEachAttemptOnce_data();
    void historyShowsEachAttemptOnce();
    void checkSaysWhetherARenameCanRun_data();
    void checkSaysWhetherARenameCanRun();
    void checkOnATerminalShowsAFailureWhole();
    void valueOptionsNeverTakeAnOption();
    void windowTakesOneValuedConnection_data();
    void windowTakesOneValuedConnection();
    void batchFileForms_data();
    void batchFileForms();
    void dryRunSaysEachReasonOnce();
    void journalBeginsEachRecordOnItsOwnLine_data();
    void journalBeginsEachRecordOnItsOwnLine();
    void programsAppendingAtOnceNeverInterleave();
    void historyShowsControlCharactersEscaped();
    void historyShowsOneRunWhole_data();
    void historyShowsOneRunWhole();
    void historyOfARunJustMade();
    void historyReadsFromTheEnd();
    void demoMakerKeepsWhatExists();
    void manualPageMakerTakesADateOnly_data();
    void manualPageMakerTakesADateOnly();

  private:
    // The process has this object as its QObject parent, and the callers also put it in a
    // unique_ptr. That is no double delete: a QObject that is destroyed first takes itself off its
    // parent's list.
    QProcess *start(const QStringList &arguments, Language language = Language::Chinese);
    Run finish(QProcess &process);
    // start() and finish() in one, for tests that have nothing to do while the program runs. The
    // tests that signal the program or let two run side by side call the two halves themselves.
    Run run(const QStringList &arguments, Language language = Language::Chinese);
    // The employee codes of the shop as they are in the database now, one string per row.
    // Comparing this with before_ is how the tests show that a run changed nothing.
    QStringList codes();
    // The records of the journal file in file order, so the newest attempt is last(). The file
    // belongs to the workspace, and each test starts with none.
    QList<QJsonObject> journal();

    // Replaced by init(). The new workspace is made before the assignment destroys the old one, so
    // for a moment the two exist together.
    std::unique_ptr<Workspace> ws_;
    // What codes() gave straight after the shop was built, before the program ran. It describes
    // the database that init() made, not one that a test makes later for itself.
    QStringList before_;
};

// The order matters: the database must exist before the connection can name it, and the snapshot
// comes last because codes() names no database itself and depends on what was set up before it.
void CommandLineTest::init()
{
    ws_ = std::make_unique<Workspace>();
    fixture::ConnectionOptions options;
    options.database = ws_->makeDatabase(kShop);
    ws_->useConnection(options);
    before_ = codes();
}

QStringList CommandLineTest::codes()
{
    // The Channels object is a temporary, built for this one query and destroyed at the end of the
    // statement. The test thus keeps no connection of its own open while the program under test
    // works on the same database, and each call reads afresh.
    return Channels().rows(kCodes);
}

// Returns as soon as the process is started, without waiting for its end. The caller takes the
// pointer over and has to pass the process to finish() to get its exit code and output.
QProcess *CommandLineTest::start(const QStringList &arguments, Language language)
{
    auto *process = new QProcess(this);
    startEmpCode(*process, arguments, language);
    return process;
}

// Leaves the process object with the caller. It asks nothing about which program is running, so
// the tests of the manual page maker and of script(1) use it too.
Run CommandLineTest::finish(QProcess &process)
{
    return endOf(process);
}

Run CommandLineTest::run(const QStringList &arguments, Language language)
{
    // The unique_ptr deletes the process when this call ends. Left to its parent alone, a process
    // object would stay for every run until the whole test object is destroyed, and some tests
    // make dozens of runs.
    std::unique_ptr<QProcess> process(start(arguments, language));
    return finish(*process);
}

// Three exit codes divide the failing rows: 2 when the program itself refuses the codes, 1 when
// the database stops a rename that had begun, 64 when the arguments make no sense. The first two
// leave a journal record, the last does not.
void CommandLineTest::outcomes_data()
{
    // said: a line standard output must hold ("" for none); renamed: the database afterwards.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<QString>("recorded"); // the journal's outcome, empty for no record
    // outcomes() reads the old code from argument 1 and the new code from argument 3 when it
    // checks the journal. A row that expects a record must keep this order: --old, code, --new,
    // code.
    const QStringList renameA002{"--old", "A002", "--new", "A009"};
    // The eight rows are two updates in EMPLOYEE, four in SALES, one in SLOW and one in STOCK,
    // counted over both columns that hold a code. dryRunCountsWhatTheRenameChanges() lists them
    // table by table.
    QTest::newRow("renamed") << renameA002 << 0 << "共更新 4 個資料表中的 8 筆資料..!" << true << "renamed";
    QTest::newRow("new code in use") << QStringList{"--old", "A002", "--new", "A001"} << 2
                                     << "新員工代號已存在於目前資料中..!" << false << "refused";
    QTest::newRow("old code missing") << QStringList{"--old", "Z999", "--new", "A009"} << 2
                                      << "原員工代號不存在目前資料中..!" << false << "refused";
    // A blank and a tab: a new code made of white space counts as blank, though it is not empty.
    QTest::newRow("blank new code") << QStringList{"--old", "A002", "--new", " \t"} << 2 << "新代號不可為空白..!"
                                    << false << "refused";
    // Stored, it would end in a line break; the window refuses it the same way.
    QTest::newRow("line break in the new code") << QStringList{"--old", "A002", "--new", "N914\n"} << 2
                                                << "新員工代號不可含有控制字元..!" << false << "refused";
    // Kept exactly as typed: no employee holds " A002".
    QTest::newRow("old code with a leading blank")
        << QStringList{"--old", " A002", "--new", "A009"} << 2 << "原員工代號不存在目前資料中..!" << false << "refused";
    // The STOCK table has a trigger that refuses X999, and STOCK comes in the second round. Rows
    // of other tables have been updated by then, so this row shows that the rollback undoes
    // finished work, not merely that nothing was started.
    QTest::newRow("refused by the database") << QStringList{"--old", "A002", "--new", "X999"} << 1
                                             << "所有更新已復原，資料未變更..!" << false << "rolled back";
    // Rows of A002 are in columns of ten characters: refused before anything changes.
    QTest::newRow("new code longer than the columns")
        << QStringList{"--old", "A002", "--new", "A0000000009"} << 2 << "未更新任何資料..!" << false << "refused";
    // From here on the exit code is 64: no line is expected on standard output, the reason must be
    // on standard error, and the empty outcome means that no record may be written.
    QTest::newRow("--new missing") << QStringList{"--old", "A002"} << 64 << "" << false << "";
    QTest::newRow("stray argument") << (QStringList(renameA002) << "extra") << 64 << "" << false << "";
    QTest::newRow("--old without its value") << QStringList{"--old"} << 64 << "" << false << "";
    // Each option that takes a value, followed by another option: the operator who asked to look
    // must not get a rename to the code "--dry-run".
    QTest::newRow("--new followed by --dry-run")
        << QStringList{"--old", "A002", "--new", "--dry-run"} << 64 << "" << false << "";
    // Taken greedily, "--new" would become the old code and A009 a stray argument. The expected
    // error is about the value that --old lacks.
    QTest::newRow("--old followed by --new") << QStringList{"--old", "--new", "A009"} << 64 << "" << false << "";
    QTest::newRow("--batch followed by --dry-run") << QStringList{"--batch", "--dry-run"} << 64 << "" << false << "";
    // The same trap with a section name: "--old" must not be read as the name of a section of the
    // connections file.
    QTest::newRow("--connection followed by --old")
        << QStringList{"--connection", "--old", "A002", "--new", "A009"} << 64 << "" << false << "";
    // The short spelling counts as an option too, so "-h" cannot become a new code, and it does
    // not turn the run into a request for help that ends with 0.
    QTest::newRow("--new followed by -h") << QStringList{"--old", "A002", "--new", "-h"} << 64 << "" << false << "";
    // Options of different commands, or an argument no command takes, are refused whole.
    QTest::newRow("--check with codes") << (QStringList{"--check"} + renameA002) << 64 << "" << false << "";
    QTest::newRow("--recover with --merge") << QStringList{"--recover", "--merge"} << 64 << "" << false << "";
    QTest::newRow("--history with --dry-run") << QStringList{"--history", "--dry-run"} << 64 << "" << false << "";
    QTest::newRow("--check with an argument") << QStringList{"--check", "Vondal"} << 64 << "" << false << "";
    QTest::newRow("--list-connections with an argument")
        << QStringList{"--list-connections", "x"} << 64 << "" << false << "";
    // No test step creates this pairs.txt, so the clash of the two commands has to be found before
    // the file is opened.
    QTest::newRow("--batch with --history")
        << QStringList{"--batch", "pairs.txt", "--history"} << 64 << "" << false << "";
    // Two spellings of one section are one database: most likely another shop was meant.
    QTest::newRow("a section named twice")
        << QStringList{"--connection", "Vondal", "--connection", "vondal", "--old", "A002", "--new", "A009"} << 64 << ""
        << false << "";
}

// Checks one run from four sides: exit code, printed line, rows in the database, journal record.
// The four must agree, since a rename that is reported but not committed, or committed but not
// recorded, would pass a check of one side alone.
void CommandLineTest::outcomes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(bool, renamed);
    QFETCH(QString, recorded);
    const Run result = run(arguments);
    // QVERIFY2 in place of QCOMPARE so that a failure prints both outputs of the program; two
    // differing exit codes by themselves would say little about the cause.
    QVERIFY2(result.exitCode == exitCode,
             qPrintable(QStringLiteral("exit %1\nout: %2\nerr: %3").arg(result.exitCode).arg(result.out, result.err)));
    // The text is split and searched as a list, so the expected line has to match whole. A longer
    // line that merely contains it does not count.
    if (!said.isEmpty())
        QVERIFY2(result.out.split(u'\n').contains(said), qPrintable(result.out));
    if (exitCode == 64)
        QVERIFY(!result.err.isEmpty());
    // The default expectation is an unchanged database. In the renamed list the code A009 stands
    // eight times, twice in "S|A009|A009", which is the same eight that the printed message gives.
    QStringList expected = before_;
    if (renamed)
        expected = QStringList{"E|A001|A009", "E|A009|A001", "S|A001|A009", "S|A009|A001",
                               "S|A009|A009", "T||A009",     "W|A009|"};
    QCOMPARE(codes(), expected);

    const QList<QJsonObject> records = journal();
    // One run leaves at most one record, and a usage error leaves none. The early return below
    // depends on this check, for first() may not be called on an empty list.
    QCOMPARE(records.size(), recorded.isEmpty() ? 0 : 1);
    if (recorded.isEmpty())
        return;
    const QJsonObject record = records.first();
    QCOMPARE(record.value("outcome").toString(), recorded);
    QCOMPARE(record.value("database").toString(), ws_->path(QStringLiteral("shop.fdb")));
    // The codes are recorded exactly as they were given, white space and line break included: the
    // row with "N914\n" expects that very string back.
    QCOMPARE(record.value("pairs").toArray().first()["old"].toString(), arguments.at(1));
    QCOMPARE(record.value("pairs").toArray().first()["new"].toString(), arguments.at(3));
    // The record may say who renamed but must not carry the password of the connection.
    QVERIFY(!record.contains("password") && !record.value("user").toString().isEmpty());
    QVERIFY(QDateTime::fromString(record.value("time").toString(), Qt::ISODateWithMs).isValid());
    // A record of a refused or rolled back attempt must add up to 0 rows: updates that were undone
    // are not reported as changes. A rename adds up to 8.
    qint64 rows = 0;
    for (const QJsonValue change : record.value("changes").toArray())
        rows += change["rows"].toInteger();
    QCOMPARE(rows, renamed ? 8 : 0);
    // The reason in the journal must also have been shown to the operator, word for word. A
    // renamed record is left out, as it has no reason to give.
    if (recorded != QStringLiteral("renamed"))
        QVERIFY(result.out.contains(record.value("detail").toString()));
}

void CommandLineTest::usageErrorsSayWhatIsWrong_data()
{
    // The arguments as a shell reads them, so that bytes that are no UTF-8 can be given.
    QTest::addColumn<QString>("arguments");
    // Without the "EmpCode: " in front, which the test adds. The result has to be a whole line of
    // standard error.
    QTest::addColumn<QString>("said"); // on standard error
    // A repeated option is refused and neither value wins. Silently taking the last one would here
    // rename A002 when A001 may have been meant.
    QTest::newRow("--old twice") << "--old A001 --old A002 --new N001"
                                 << "--old 只能給一次..!";
    QTest::newRow("--new twice") << "--old A002 --new N001 --new N002"
                                 << "--new 只能給一次..!";
    QTest::newRow("--batch twice") << "--batch a.txt --batch b.txt"
                                   << "--batch 只能給一次..!";
    QTest::newRow("--undo twice") << "--undo abc --undo def"
                                  << "--undo 只能給一次..!";
    QTest::newRow("--dry-run twice") << "--old A002 --new N001 --dry-run --dry-run"
                                     << "--dry-run 只能給一次..!";
    // The shell passes '' on as an argument of length zero, so the option does have a value and
    // the message differs from the one for a value left out.
    QTest::newRow("an empty run id to --undo") << "--undo ''"
                                               << "--undo 需要一次執行的代號..!";
    QTest::newRow("an empty run id to --finish") << "--finish ' '"
                                                 << "--finish 需要一次執行的代號..!";
    // printf turns octal 377 into the byte FF, which never occurs in UTF-8. The message counts
    // arguments from 1 after the program's name: --old, A002, --new and then the faulty one make
    // it the fourth.
    QTest::newRow("a new code that is no UTF-8") << "--old A002 --new \"$(printf 'B\\377')\""
                                                 << "第 4 個參數「B\\xff」不是有效的 UTF-8 文字..!";
    // Octal 301 201 are the bytes C1 81, an overlong spelling of the letter A that UTF-8 forbids.
    // A lenient decoder would read it as the code "A", so this row shows that the check is strict.
    QTest::newRow("an old code that is no UTF-8") << "--old \"$(printf '\\301\\201')\" --new N001"
                                                  << "第 2 個參數「\\xc1\\x81」不是有效的 UTF-8 文字..!";
    QTest::newRow("--old last, without its value") << "--old"
                                                   << "--old 缺少它的值..!";
}

// Refused before anything is looked at: exit 64, the reason on standard error, nothing changed
// and nothing journaled.
void CommandLineTest::usageErrorsSayWhatIsWrong()
{
    // The arguments go through a shell because QProcess takes QStrings, and a QString cannot be
    // relied on to carry a byte sequence that is no valid text.
    QFETCH(QString, arguments);
    QFETCH(QString, said);
    QProcess process;
    QProcessEnvironment environment = commandLineEnvironment(Language::Chinese);
    // The program's path travels in a variable that the command expands inside quotes, so a blank
    // or a quote in the build folder's name cannot break up the shell command.
    environment.insert(QStringLiteral("EMPCODE"), QCoreApplication::applicationDirPath() + QStringLiteral("/EmpCode"));
    process.setProcessEnvironment(environment);
    // With exec the shell is replaced by the program, so the exit code and the outputs collected
    // below are the program's own.
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$EMPCODE\" ") + arguments});
    const Run result = finish(process);
    QVERIFY2(result.exitCode == 64 && result.err.split(u'\n').contains(QStringLiteral("EmpCode: ") + said),
             qPrintable(QStringLiteral("exit %1\nout: %2\nerr: %3").arg(result.exitCode).arg(result.out, result.err)));
    // A replacement character would mean that the bad bytes had been decoded before they were
    // reported. They have to appear as escapes such as \xff, which tell the operator what was
    // really typed.
    QVERIFY2(!result.err.contains(QChar::ReplacementCharacter), qPrintable(result.err));
    QCOMPARE(codes(), before_);
    QVERIFY(journal().isEmpty());
}

QList<QJsonObject> CommandLineTest::journal()
{
    return ws_->journal();
}

// The entries start at the line number because the test puts the file's path and a colon before
// them. Both languages list the same ten problems in the same order.
void CommandLineTest::batchReportsEveryProblemAtOnce_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Chinese") << Language::Chinese
                             << QStringList{
                                    "2: 原員工代號 A002 是第 5 行的新員工代號，不接受連鎖或對調..!",
                                    "4: 原員工代號 Z999 不存在..!",
                                    "5: 新員工代號 A002 已存在於目前資料中..!",
                                    "6: 新員工代號 A002 也在第 5 行..!",
                                    "6: 原員工代號 N009 不存在..!",
                                    "7: 應為「原代號,新代號」，卻有 1 個欄位..!",
                                    "8: 原員工代號 A001 也在第 5 行..!",
                                    "8: 新員工代號 N002 也在第 2 行..!",
                                    "9: 原員工代號是空白..!",
                                    "10: 新員工代號含有控制字元..!",
                                };
    QTest::newRow("English") << Language::English
                             << QStringList{
                                    "2: old code A002 is the new code of line 5 (chains and swaps are refused)",
                                    "4: old code Z999: no employee holds it",
                                    "5: new code A002 is in use",
                                    "6: new code A002 is also on line 5",
                                    "6: old code N009: no employee holds it",
                                    "7: expected OLD,NEW: 1 fields",
                                    "8: old code A001 is also on line 5",
                                    "8: new code N002 is also on line 2",
                                    "9: old code is blank",
                                    "10: new code holds a control character",
                                };
}

void CommandLineTest::batchReportsEveryProblemAtOnce()
{
    QFETCH(Language, language);
    QFETCH(QStringList, expected);
    const QString file = ws_->path(QStringLiteral("bad.txt"));
    fixture::writeFile(file, "# every kind of problem\n"
                             "A002, N002\n" // 2: A002 is also line 6's new code
                             "\n"
                             "Z999,N003\n"    // 4: nobody holds Z999
                             "A001,A002\n"    // 5: A002 is in use
                             "N009,A002\n"    // 6: a chain through A002
                             "A001\n"         // 7: one field
                             "A001,N002\n"    // 8: A001 twice, N002 twice
                             " ,N010\n"       // 9: blank old code
                             "A001,N\x01\n"); // 10: control character
    // The file has wrong pairs beside one-field and blank ones. The program must read to the end
    // and report the lot, not stop at the first, so that the operator can correct the file in one
    // go.
    const Run result = run({"--batch", file}, language);
    QVERIFY2(result.exitCode == 2,
             qPrintable(QStringLiteral("exit %1\nout: %2\nerr: %3").arg(result.exitCode).arg(result.out, result.err)));
    // The path and line number in front tie each message to its line. Without them a message with
    // the right words but the wrong number would pass.
    for (const QString &problem : expected)
        QVERIFY2(result.out.contains(file + u':' + problem),
                 qPrintable(problem + QStringLiteral("\n---\n") + result.out));
    // Each problem once: line 8's A001 is line 5's, said as such and not again as one employee.
    QVERIFY2(result.out.count(file + u':') == expected.size(), qPrintable(result.out));
    QCOMPARE(codes(), before_);
    // Refused, and journaled with every problem.
    const QList<QJsonObject> records = journal();
    // Ten problems still make one attempt and therefore one record.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value("outcome").toString(), QStringLiteral("refused"));
    // No --connection was given, so this also shows which section is used by default.
    QCOMPARE(records.first().value("connection").toString(), QStringLiteral("Vondal"));
    // Equality, not containment: standard output holds the list of problems and nothing else
    // besides white space at its ends.
    QCOMPARE(records.first().value("detail").toString(), result.out.trimmed());
}

void CommandLineTest::batch_data()
{
    // One transaction for every pair: STOCK refuses X999, so the second case changes nothing.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("after"); // empty: as before
    // Both pairs applied together. A row such as "S|N001|N002" holds one new code from each pair,
    // which shows that the two codes of a row are replaced independently.
    QTest::newRow("two pairs") << QByteArray("A001,N001\nA002,N002\n") << 0
                               << QStringList{"E|N001|N002", "E|N002|N001", "S|N001|N002", "S|N002|N001",
                                              "S|N002|N002", "T||N002",     "W|N002|"};
    // The first pair is good by itself. That A001 is back afterwards is the point of the row: the
    // failure of the second pair has to undo the first as well.
    QTest::newRow("one new code refused") << QByteArray("A001,N001\nA002,X999\n") << 1 << QStringList();
}

void CommandLineTest::batch()
{
    QFETCH(QByteArray, file);
    QFETCH(int, exitCode);
    QFETCH(QStringList, after);
    const QString path = ws_->path(QStringLiteral("pairs.txt"));
    fixture::writeFile(path, file);
    // The dry run ends with 0 for the X999 file too. It counts rows and does not update them, so
    // the trigger that refuses the code never fires; a clean dry run is no promise that the rename
    // will succeed.
    const Run dry = run({"--batch", path, "--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(codes(), before_);
    const Run result = run({"--batch", path});
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.out + result.err));
    QCOMPARE(codes(), after.isEmpty() ? before_ : after);
    const QList<QJsonObject> records = journal();
    // Two runs were made and one record is there: the dry run writes nothing to the journal, and
    // the two pairs share the record of their single transaction.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value("pairs").toArray().size(), 2);
    if (exitCode != 0)
        return;
    // What the dry run counted is what the rename changed.
    qint64 changed = 0;
    // Sums the row counts that the rename recorded and looks for the same total in the output of
    // the earlier dry run. Both come from the program, but from two different paths through it:
    // counting beforehand and updating.
    for (const QJsonValue change : records.first().value("changes").toArray())
        changed += change["rows"].toInteger();
    QVERIFY2(dry.out.contains(QStringLiteral("合計\t\t%1").arg(changed)), qPrintable(dry.out));
}

void CommandLineTest::journalFileIsTheOwnersAlone()
{
    QCOMPARE(run({"--old", "A002", "--new", "A009"}).exitCode, 0);
    const QFileInfo file(ws_->path(QStringLiteral("state/EmpCode/renames.jsonl")));
    QVERIFY(file.exists());
    // Masks out the read and write bits of the group and of others and expects nothing to remain.
    // The journal names people and employee codes, so other accounts may not read it.
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    // Five attempts are asked for while one exists: a count larger than the journal is no error.
    const Run history = run({"--history", "5"});
    QCOMPARE(history.exitCode, 0);
    QVERIFY2(history.out.contains(QStringLiteral("A002 -> A009")), qPrintable(history.out));
}

void CommandLineTest::renameGoesOnWhenTheJournalCannotBeWritten()
{
    // The state folder would have to be made inside a plain file.
    fixture::writeFile(ws_->path(QStringLiteral("state")), "not a folder");
    // The rename comes first and its record second: a journal that cannot be written gives a
    // warning on standard error, but the exit code stays 0 because the data was changed.
    const Run result = run({"--old", "A002", "--new", "A009"});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.contains(QStringLiteral("無法將這次更新記入紀錄檔")), qPrintable(result.err));
    // The database is asked directly. A warning together with a rollback would be a different
    // behaviour, and the eight occurrences rule that out.
    QCOMPARE(codes().join(u',').count(QStringLiteral("A009")), 8);
}

void CommandLineTest::dryRunCountsWhatTheRenameChanges()
{
    const Run dry = run({"--old", "A002", "--new", "A009", "--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    // The whole output is compared, so a heading or an extra line would fail. The fields are
    // column, table, rows and, where there is something to say, a note such as the triggers that
    // will fire. EMPLOYEE appears twice because both its columns hold codes; 1 + 2 + 1 + 1 + 2 + 1
    // gives the total of 8.
    QCOMPARE(dry.out.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{"EMPLOYEE_ID\tEMPLOYEE\t1", "EMPLOYEE_ID\tSALES\t2",
                          "EMPLOYEE_ID\tSLOW\t1\t觸發程序：SLOW_RENAME (after)", "CHG_USER\tEMPLOYEE\t1",
                          "CHG_USER\tSALES\t2", "CHG_USER\tSTOCK\t1\t觸發程序：STOCK_REFUSES (before)", "合計\t\t8"}));
    QCOMPARE(codes(), before_);
    QCOMPARE(run({"--old", "A002", "--new", "A009"}).exitCode, 0);
    // Eight codes changed: as many rows now hold the new code in those columns.
    const QStringList after = codes();
    QCOMPARE(after.join(u',').count(QStringLiteral("A009")), 8);
}

// Interrupts at a chosen point: EMPLOYEE and SALES are done and the slow update of SLOW is under
// way. The rollback then has real changes to undo, and the three seconds of the trigger leave time
// for the signal to arrive.
void CommandLineTest::interruptedRenameRollsBack()
{
    std::unique_ptr<QProcess> process(start({"--old", "A002", "--new", "A009"}));
    // Progress goes to standard error, a line per table when it is not a terminal.
    process->setReadChannel(QProcess::StandardError);
    QByteArray progress;
    // Output may come in pieces, so it is collected until the table's name has appeared. The loop
    // also ends when the process finishes or stays silent for 30 seconds; the checks that follow
    // tell those cases apart.
    while (!progress.contains("SLOW") && process->waitForReadyRead(30000))
        progress += process->readAllStandardError();
    // Table 3 of 3 in round 1: the order of the tables is part of the test, since SLOW has to come
    // after others for an undo to mean something.
    QVERIFY2(progress.contains("第 1 輪 EMPLOYEE_ID 3/3 SLOW"), progress.constData());
    // processId() is 0 once the process has ended, and kill() with 0 signals the caller's whole
    // process group, the test program included. This check has to stay in front of the kill().
    QVERIFY2(process->state() == QProcess::Running && process->processId() > 0, "the rename ended by itself");
    ::kill(static_cast<pid_t>(process->processId()), SIGINT);
    const Run result = finish(*process);
    // 128 + 2, where 2 is the number of SIGINT: the shells' convention for a program ended by that
    // signal. The line on standard output shows that the program still got to roll back and report
    // before it ended.
    QCOMPARE(result.exitCode, 130);
    QVERIFY2(result.out.contains(QStringLiteral("所有更新已復原，資料未變更..!")), qPrintable(result.out));
    QCOMPARE(codes(), before_);
}

// Sections besides [Vondal]: one whose database does not exist, and two that lack a key.
void addBrokenSections(const QString &connectionsFile, const QString &missingDatabase)
{
    // The section is complete and its values are well formed, so it fails at connecting and not at
    // reading the file. The folder "gone" in the path the tests pass does not exist.
    fixture::ConnectionOptions dead;
    dead.section = QStringLiteral("Dead");
    dead.database = missingDatabase;
    // The database is left unset on purpose: the removal further down looks for the line
    // "Database=" with nothing after it, and a value here would keep that line in the file.
    fixture::ConnectionOptions noDatabase;
    noDatabase.section = QStringLiteral("NoDatabase");
    fixture::ConnectionOptions noDriver;
    noDriver.section = QStringLiteral("NoDriver");
    noDriver.database = missingDatabase;
    QFile file(connectionsFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The key's entire line is taken out, which is a different case from a key with an empty
    // value. The text already in the file is read first and kept in front, as the file is then
    // written anew and [Vondal] must survive.
    const QString text = QString::fromUtf8(file.readAll()) + u'\n' + fixture::connectionsFileText(dead) + u'\n' +
                         fixture::connectionsFileText(noDatabase).remove(QStringLiteral("Database=\n")) + u'\n' +
                         fixture::connectionsFileText(noDriver).remove(QStringLiteral("DriverName=Interbase\n"));
    file.close();
    fixture::writeFile(connectionsFile, text.toUtf8());
}

void CommandLineTest::messagesNameWhatIsWrong_data()
{
    // %F stands for the connections file's path.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");   // on standard output, or standard error for the window
    QTest::addColumn<QString>("unsaid"); // what must not be said ("" for nothing)
    // No arguments at all means the window. Its complaints go to standard error, unlike those of a
    // rename, and the test chooses the stream accordingly.
    QTest::newRow("the window without a display")
        << QStringList() << 1 << "EmpCode：視窗需要顯示器（找不到 DISPLAY 或 WAYLAND_DISPLAY）..!"
        << "";
    // The section is checked before the display is: the operator hears of the wrong name, and the
    // text about the display must not appear.
    QTest::newRow("the window on a section the file does not have")
        << QStringList{"--connection", "NOPE"} << 1 << "EmpCode: 連線設定檔 %F 中沒有 [NOPE] 這一節..!"
        << "顯示器";
    // The text that must not appear is a driver's complaint about a property. A section that does
    // not exist has to be noticed before an attempt to connect with empty settings.
    QTest::newRow("a section the file does not have")
        << QStringList{"--connection", "NOPE", "--old", "A002", "--new", "A009"} << 1
        << "連線設定檔 %F 中沒有 [NOPE] 這一節..!"
        << "Missing DriverName property";
    QTest::newRow("a section without its database")
        << QStringList{"--connection", "NoDatabase", "--old", "A002", "--new", "A009"} << 1
        << "連線設定檔 %F 的 [NoDatabase] 缺少 Database..!"
        << "";
    // Asked with --dry-run, so the same check guards a run that would change nothing. Because of
    // that option no record is expected for this row.
    QTest::newRow("a section without its driver")
        << QStringList{"--connection", "NoDriver", "--old", "A002", "--new", "A009", "--dry-run"} << 1
        << "連線設定檔 %F 的 [NoDriver] 缺少 DriverName..!"
        << "";
    // Z999 is nowhere, yet no code is checked while a database is out of reach.
    QTest::newRow("a chain with a database out of reach")
        << QStringList{"--connection", "Vondal", "--connection", "Dead", "--old", "Z999", "--new", "A009"} << 1
        << "無法連上 Dead，未檢查代號，資料未變更..!"
        << "Z999";
    // "No transactions in limbo" would be false comfort here: the database was never looked at, so
    // the program must say that it could not look.
    QTest::newRow("a recovery with a section the file does not have")
        << QStringList{"--recover", "--connection", "NOPE"} << 1
        << "NOPE：無法查看：連線設定檔 %F 中沒有 [NOPE] 這一節..!"
        << "沒有未決的交易";
}

void CommandLineTest::messagesNameWhatIsWrong()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QString, unsaid);
    // Called for every row, also for those that use no broken section, so the sound section is
    // always read from a file with faulty neighbours.
    addBrokenSections(ws_->connectionsFile(), ws_->path(QStringLiteral("gone/dead.fdb")));
    said.replace(QStringLiteral("%F"), ws_->connectionsFile());
    const Run result = run(arguments);
    // These two argument lists start the window; the rest run in the terminal. A new row for the
    // window has to be added to this condition, or the wrong stream is searched.
    const bool window = arguments.isEmpty() || arguments == QStringList{"--connection", "NOPE"};
    const QString text = window ? result.err : result.out;
    QVERIFY2(result.exitCode == exitCode,
             qPrintable(QStringLiteral("exit %1\n%2%3").arg(result.exitCode).arg(result.out, result.err)));
    QVERIFY2(text.split(u'\n').contains(said), qPrintable(text));
    if (!unsaid.isEmpty())
        QVERIFY2(!text.contains(unsaid), qPrintable(text));
    QCOMPARE(codes(), before_);
    // The window, a dry run and a recovery attempt no rename, so there is no record to check for
    // them.
    if (window || arguments.contains(QStringLiteral("--dry-run")) || arguments.contains("--recover"))
        return;
    // Tried and failed before it began: journaled as a rename that did not start.
    const QList<QJsonObject> records = journal();
    // A rename that could not even connect is still an attempt and gets its record, with an
    // outcome different from "refused" and "rolled back".
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value("outcome").toString(), QStringLiteral("not started"));
    QVERIFY(records.first().value("detail").toString().contains(said));
}

void CommandLineTest::textsFollowTheLocale_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said"); // lines of standard output, then of standard error
    // The same command in two languages: the exit code stays the same while the texts change, so a
    // script can rely on the code.
    const QStringList renameA002{"--old", "A002", "--new", "A009"};
    QTest::newRow("renamed, Chinese") << Language::Chinese << renameA002 << 0
                                      << QStringList{"處理完成..!", "共更新 4 個資料表中的 8 筆資料..!"};
    QTest::newRow("renamed, English") << Language::English << renameA002 << 0
                                      << QStringList{"Done.", "Changed 8 rows in 4 tables."};
    QTest::newRow("new code in use, English") << Language::English << QStringList{"--old", "A002", "--new", "A001"} << 2
                                              << QStringList{"The new code is already in use in the data."};
    QTest::newRow("usage, Chinese") << Language::Chinese << QStringList{"--old", "A002"} << 64
                                    << QStringList{"EmpCode: 需要 --old 與 --new 兩者..!",
                                                   "用法請見 EmpCode --help..!"};
    QTest::newRow("usage, English") << Language::English << QStringList{"--old", "A002"} << 64
                                    << QStringList{"EmpCode: both --old and --new are needed", "Try 'EmpCode --help'."};
    // A misspelt option is named back to the operator. It also stands where a valid --new would
    // be, and the message is about the spelling, not about a new code that was left out.
    QTest::newRow("unknown option, English") << Language::English << QStringList{"--old", "A002", "--nwe", "A009"} << 64
                                             << QStringList{"EmpCode: unknown option --nwe"};
    QTest::newRow("help, Chinese") << Language::Chinese << QStringList{"--help"} << 0
                                   << QStringList{"結束代碼：", "選項："};
    QTest::newRow("help, English") << Language::English << QStringList{"--help"} << 0
                                   << QStringList{"Exit codes:", "Options:"};
    QTest::newRow("the window without a display, English")
        << Language::English << QStringList() << 1
        << QStringList{"EmpCode: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set)."};
}

void CommandLineTest::textsFollowTheLocale()
{
    QFETCH(Language, language);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    const Run result = run(arguments, language);
    QCOMPARE(result.exitCode, exitCode);
    // Both outputs are searched as one text, so a row need not say on which stream its lines
    // appear; usage errors and results can share the same table.
    const QStringList lines = (result.out + result.err).split(u'\n');
    for (const QString &line : said)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral("\n---\n") + result.out + result.err));
}

// A journal as the program and its earlier versions wrote it: a rename, a batch, a refusal, a run
// over two databases that was left in limbo and recovered, a rename in another section, and a
// record without its section.
void writeJournal(const QString &path, const QString &shopDatabase)
{
    // Four records share the run 5f0c2d1e: prepared, in limbo, and one recovery per database. The
    // second recovery has no pairs, so the codes must come from the others. The line "not a
    // record" stands in the middle so that reading has to go on after it.
    const QString lines = QStringLiteral(
        R"({"time":"2026-12-01T09:00:00.000+08:00","user":"ann","database":"%1","connection":"Vondal","pairs":[{"old":"A002","new":"A009"}],"outcome":"renamed","changes":[{"column":"EMPLOYEE_ID","table":"EMPLOYEE","rows":1},{"column":"CHG_USER","table":"SALES","rows":7}],"durationMs":120}
{"time":"2026-12-01T09:05:00.000+08:00","user":"ann","database":"%1","connection":"Vondal","pairs":[{"old":"A001","new":"N001"},{"old":"A003","new":"N003"},{"old":"A004","new":"N004"}],"outcome":"renamed","changes":[{"column":"EMPLOYEE_ID","table":"EMPLOYEE","rows":3},{"column":"CHG_USER","table":"SALES","rows":30}],"durationMs":2345}
{"time":"2026-12-01T09:06:00.000+08:00","user":"林美惠","database":"%1","connection":"Vondal","pairs":[{"old":"A005","new":"N001"}],"outcome":"refused","detail":"新員工代號已存在於目前資料中..!","changes":[],"durationMs":15}
{"time":"2026-12-02T10:00:00.000+08:00","user":"ann","database":"SHOP1,SHOP2","run":"5f0c2d1e-aaaa-bbbb-cccc-0123456789ab","pairs":[{"old":"B102","new":"B900"}],"outcome":"prepared","changes":[],"durationMs":0}
{"time":"2026-12-02T10:00:01.000+08:00","user":"ann","database":"SHOP1,SHOP2","run":"5f0c2d1e-aaaa-bbbb-cccc-0123456789ab","pairs":[{"old":"B102","new":"B900"}],"outcome":"in limbo","detail":"lost","changes":[{"database":"SHOP1","column":"EMPLOYEE_ID","table":"EMPLOYEE","rows":1},{"database":"SHOP2","column":"CHG_USER","table":"SALES","rows":3}],"durationMs":900}
{"time":"2026-12-02T10:30:00.000+08:00","user":"root","database":"SHOP1","run":"5f0c2d1e-aaaa-bbbb-cccc-0123456789ab","pairs":[{"old":"B102","new":"B900"}],"outcome":"recovered: committed","detail":"transaction 7: SHOP1 shows it committed","changes":[],"durationMs":0}
{"time":"2026-12-02T10:30:00.000+08:00","user":"root","database":"SHOP2","run":"5f0c2d1e-aaaa-bbbb-cccc-0123456789ab","pairs":[],"outcome":"recovered: committed","detail":"transaction 9: SHOP1 shows it committed","changes":[],"durationMs":0}
{"time":"2026-12-03T08:00:00.000+08:00","user":"ann","database":"/srv/branch.fdb","connection":"Branch","pairs":[{"old":"C001","new":"C002"}],"outcome":"rolled back","detail":"dbExpress Error: Connection failed","changes":[],"durationMs":40}
not a record
{"time":"2026-12-04T08:00:00.000+08:00","user":"ann","database":"%1","pairs":[{"old":"A010","new":"A011"}],"outcome":"unknown","changes":[{"column":"EMPLOYEE_ID","table":"EMPLOYEE","rows":1}],"durationMs":75}
)");
    // One arg() call fills every %1 in the text, so all the shop's records name the same database.
    fixture::writeFile(path, lines.arg(shopDatabase).toUtf8());
}

void CommandLineTest::historyShowsEachAttemptOnce_data()
{
    // %D stands for [Vondal]'s database.
    QTest::addColumn<Language>("language");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("table");
    // Run 5f0c2d1e becomes one row: the time and user of its first record, the outcome of its
    // recovery, 1 + 3 = 4 rows and 900 ms from the record in limbo. The batch shows its first pair
    // and the number of pairs, with 3 + 30 = 33 rows. Columns are padded by width on the screen,
    // where a Chinese character takes two cells.
    QTest::newRow("every attempt")
        << Language::Chinese << QStringList{"--history"}
        << QStringLiteral(
               "時間                       使用者  結果          筆數  毫秒  代號                     執行      "
               "資料庫\n"
               "2026-12-01T09:00:00+08:00  ann     已更新           8   120  A002 -> A009                       %D\n"
               "2026-12-01T09:05:00+08:00  ann     已更新          33  2345  A001 -> N001（共 3 組）            %D\n"
               "2026-12-01T09:06:00+08:00  林美惠  已拒絕           0    15  A005 -> N001                       %D\n"
               "2026-12-02T10:00:00+08:00  ann     補救：已提交     4   900  B102 -> B900             5f0c2d1e  "
               "SHOP1,SHOP2\n"
               "2026-12-03T08:00:00+08:00  ann     已復原           0    40  C001 -> C002                       "
               "/srv/branch.fdb\n"
               "2026-12-04T08:00:00+08:00  ann     結果不明         1    75  A010 -> A011                       %D\n");
    // The column widths follow the rows shown, so they are narrower than in the full table. The
    // last two are the newest attempts, still listed oldest first.
    QTest::newRow("the last two")
        << Language::Chinese << QStringList{"--history", "2"}
        << QStringLiteral(
               "時間                       使用者  結果      筆數  毫秒  代號          執行  資料庫\n"
               "2026-12-03T08:00:00+08:00  ann     已復原       0    40  C001 -> C002        /srv/branch.fdb\n"
               "2026-12-04T08:00:00+08:00  ann     結果不明     1    75  A010 -> A011        %D\n");
    // The name matches in any case. The record of A010 names no section but is listed because its
    // database is the one [Vondal] points to; the runs over Branch and over SHOP1,SHOP2 are left
    // out.
    QTest::newRow("one section's")
        << Language::Chinese << QStringList{"--history", "--connection", "vondal"}
        << QStringLiteral(
               "時間                       使用者  結果      筆數  毫秒  代號                     執行  資料庫\n"
               "2026-12-01T09:00:00+08:00  ann     已更新       8   120  A002 -> A009                   %D\n"
               "2026-12-01T09:05:00+08:00  ann     已更新      33  2345  A001 -> N001（共 3 組）        %D\n"
               "2026-12-01T09:06:00+08:00  林美惠  已拒絕       0    15  A005 -> N001                   %D\n"
               "2026-12-04T08:00:00+08:00  ann     結果不明     1    75  A010 -> A011                   %D\n");
    // SHOP2 stands in the record as one of two databases, and naming one member is enough to find
    // the run. Its 4 rows are still those of the whole run, not of SHOP2 alone.
    QTest::newRow("a member's, in English")
        << Language::English << QStringList{"--history", "--connection", "SHOP2"}
        << QStringLiteral(
               "time                       user  outcome               rows   ms  codes         run       database\n"
               "2026-12-02T10:00:00+08:00  ann   recovered: committed     4  900  B102 -> B900  5f0c2d1e  "
               "SHOP1,SHOP2\n");
}

void CommandLineTest::historyShowsEachAttemptOnce()
{
    QFETCH(Language, language);
    QFETCH(QStringList, arguments);
    QFETCH(QString, table);
    writeJournal(ws_->path(QStringLiteral("state/EmpCode/renames.jsonl")), ws_->path(QStringLiteral("shop.fdb")));
    const Run result = run(arguments, language);
    QCOMPARE(result.exitCode, 0);
    // The output is compared character by character, blanks included. A change to a heading or to
    // the padding has to be carried into the tables above.
    QCOMPARE(result.out, table.replace(QStringLiteral("%D"), ws_->path(QStringLiteral("shop.fdb"))));
}

// Two runs whose ids begin alike, one of them with triggers and a column left out.
const QString kRunsWithIds = QStringLiteral(
    R"json({"time":"2026-12-05T08:00:00.000+08:00","user":"ann","database":"/srv/a.fdb","connection":"Vondal","id":"77aa0000-1111-2222-3333-444455556666","pairs":[{"old":"A020","new":"A021"}],"outcome":"renamed","changes":[{"column":"EMPLOYEE_ID","table":"EMPLOYEE","rows":1},{"column":"CHG_USER","table":"SALES","rows":2,"triggers":["STAMP (before)"],"leftOut":["VARCHAR(3) 容不下新員工代號 A021，略過..!"]}],"durationMs":80}
{"time":"2026-12-05T09:00:00.000+08:00","user":"ann","database":"/srv/a.fdb","connection":"Vondal","id":"77ab0000-1111-2222-3333-444455556666","pairs":[{"old":"A030","new":"A031"}],"outcome":"refused","detail":"新員工代號已存在於目前資料中..!","changes":[],"durationMs":9}
)json");

void CommandLineTest::historyShowsOneRunWhole_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said"); // lines of standard output, or of standard error
    // The id is typed in capitals and stored in small letters, and still matches. Unlike the
    // table, this view keeps the steps of the run apart, each with its own time, and gives the
    // rows per database.
    QTest::newRow("a run over two databases, by its id's beginning")
        << QStringList{"--history", "5F0C2D1E"} << 0
        << QStringList{"執行：5f0c2d1e-aaaa-bbbb-cccc-0123456789ab",
                       "資料庫：SHOP1,SHOP2",
                       "  B102 -> B900",
                       "  2026-12-02T10:00:00+08:00 已準備",
                       "  2026-12-02T10:00:01+08:00 未決：lost",
                       "  2026-12-02T10:30:00+08:00 補救：已提交 SHOP1：transaction 7: SHOP1 shows it committed",
                       "  SHOP1 EMPLOYEE.EMPLOYEE_ID：1 筆",
                       "  SHOP2 SALES.CHG_USER：3 筆"};
    QTest::newRow("a run with triggers and a column left out")
        << QStringList{"--history", "77aa"} << 0
        << QStringList{"執行：77aa0000-1111-2222-3333-444455556666",
                       "連線設定：Vondal",
                       "  A020 -> A021",
                       "  2026-12-05T08:00:00+08:00 已更新",
                       "  EMPLOYEE.EMPLOYEE_ID：1 筆",
                       "  SALES.CHG_USER：2 筆；觸發程序：STAMP (before)；VARCHAR(3) 容不下新員工代號 A021，略過..!"};
    QTest::newRow("a refused run") << QStringList{"--history", "77ab0000"} << 0
                                   << QStringList{"  2026-12-05T09:00:00+08:00 已拒絕：新員工代號已存在於目前資料中..!",
                                                  "更新：無"};
    // Both 77aa0000 and 77ab0000 begin with 77a. The program does not pick one but lists the two,
    // so that the operator sees how many more characters are needed.
    QTest::newRow("a beginning two runs share")
        << QStringList{"--history", "77a"} << 64
        << QStringList{"EmpCode: 77a 符合 2 次執行（77aa0000-1111-2222-3333-444455556666, "
                       "77ab0000-1111-2222-3333-444455556666），請多給幾個字..!"};
    QTest::newRow("an id the journal does not have")
        << QStringList{"--history", "abcdef"} << 64 << QStringList{"EmpCode: 日誌中沒有執行 abcdef..!"};
    // The id is in the journal, but not under [Branch]. With --connection the search is limited to
    // that section, and the answer is the same as for an id that does not exist.
    QTest::newRow("a run of another section") << QStringList{"--history", "5f0c", "--connection", "Branch"} << 64
                                              << QStringList{"EmpCode: 日誌中沒有執行 5f0c..!"};
    // X is no hexadecimal digit, so this can be neither a count nor the beginning of an id, and
    // the message explains both forms.
    QTest::newRow("neither a count nor an id")
        << QStringList{"--history", "X002"} << 64
        << QStringList{"EmpCode: --history 只接受一個正整數，或一次執行的代號..!"};
    // Digits alone are ambiguous. A short number such as 102 is a count of attempts, while seven
    // digits are looked up as an id.
    QTest::newRow("a count of seven digits is an id")
        << QStringList{"--history", "1234567"} << 64 << QStringList{"EmpCode: 日誌中沒有執行 1234567..!"};
}

void CommandLineTest::historyShowsOneRunWhole()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    const QString path = ws_->path(QStringLiteral("state/EmpCode/renames.jsonl"));
    writeJournal(path, ws_->path(QStringLiteral("shop.fdb")));
    // The text from writeJournal() ends in a line break, so the records added here begin on a line
    // of their own.
    QFile journal(path);
    QVERIFY(journal.open(QIODevice::Append));
    journal.write(kRunsWithIds.toUtf8());
    // Closing writes out what QFile still holds in its buffer; the program started next must find
    // the records complete.
    journal.close();
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // A report goes to standard output and a refusal to standard error, and the exit code tells
    // which one to search.
    const QStringList lines = (exitCode == 0 ? result.out : result.err).split(u'\n');
    for (const QString &line : said)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral("\n---\n") + result.out + result.err));
}

// Every run now has an id: the table shows its beginning, and --history takes it back whole.
void CommandLineTest::historyOfARunJustMade()
{
    QCOMPARE(run({"--old", "A002", "--new", "A009"}).exitCode, 0);
    const QList<QJsonObject> records = journal();
    QCOMPARE(records.size(), 1);
    const QString id = records.first().value("id").toString();
    // 36 characters are a UUID in its usual text form, 32 hexadecimal digits and four hyphens. The
    // first eight end at the first hyphen.
    QCOMPARE(id.size(), 36);
    const Run table = run({"--history"});
    QVERIFY2(table.out.contains(id.left(8)), qPrintable(table.out));
    const Run whole = run({"--history", id.left(8)});
    QCOMPARE(whole.exitCode, 0);
    const QStringList lines = whole.out.split(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("執行：") + id) && lines.contains(QStringLiteral("  A002 -> A009")) &&
                 lines.contains(QStringLiteral("  EMPLOYEE.EMPLOYEE_ID：1 筆")),
             qPrintable(whole.out));
}

void CommandLineTest::checkSaysWhetherARenameCanRun_data()
{
    // Lines of the report (standard output is not a terminal here), each "SECTION\tfinding\tvalue".
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("unsaid");
    // The two threes match the dry run: EMPLOYEE, SALES and SLOW in the first round, EMPLOYEE,
    // SALES and STOCK in the second. The sample of two rows is the shop's two employees.
    QTest::newRow("the shop") << QStringList{"--check", "--connection", "Vondal"} << 0
                              << QStringList{"Vondal\t連線\t可連上",
                                             "Vondal\tEMPLOYEE\t有 EMPLOYEE_ID 與 EMPLOYEE_NAME",
                                             "Vondal\t第 1 輪（EMPLOYEE_ID）資料表\t3",
                                             "Vondal\t第 2 輪（CHG_USER）資料表\t3",
                                             "Vondal\t未決的交易\t0",
                                             "Vondal\t連線字元集\tNONE (windows-950)",
                                             "Vondal\t員工資料抽樣\t2 筆，0 筆無法正確解碼",
                                             "Vondal\t可以更新\t是"}
                              << "";
    // Without --connection the sections of the file are gone through one by one. A section that
    // fails does not end the check, and one "no" is enough for exit code 1.
    QTest::newRow("every section") << QStringList{"--check"} << 1
                                   << QStringList{"Vondal\t可以更新\t是", "Dead\t可以更新\t否",
                                                  "NoDriver\t可以更新\t否", "Garbled\t可以更新\t否"}
                                   << "";
    QTest::newRow("a section the file does not have")
        << QStringList{"--check", "--connection", "NOPE"} << 1
        << QStringList{"NOPE\t連線\t連線設定檔 %F 中沒有 [NOPE] 這一節..!", "NOPE\t可以更新\t否"} << "伺服器版本";
    QTest::newRow("a database out of reach")
        << QStringList{"--check", "--connection", "Dead"} << 1 << QStringList{"Dead\t可以更新\t否"} << "可連上";
    // The unusable section comes first in the arguments, so the good answer for [Vondal] shows
    // that the check went on. The exit code still reports the worst of the two.
    QTest::newRow("EMPLOYEE without its name, and text that is not Big5")
        << QStringList{"--check", "--connection", "Bare", "--connection", "Vondal"} << 1
        << QStringList{"Bare\tEMPLOYEE\t缺少 EMPLOYEE_NAME", "Bare\t可以更新\t否", "Vondal\t可以更新\t是"} << "";
    // One of the two names cannot be decoded, and that alone makes the answer "no", although the
    // connection and both columns are in order.
    QTest::newRow("text that is not Big5")
        << QStringList{"--check", "--connection", "Garbled"} << 1
        << QStringList{"Garbled\t員工資料抽樣\t2 筆，1 筆無法正確解碼", "Garbled\t可以更新\t否"} << "";
    // The tag of this row is more than a label: the test compares it to choose the language.
    QTest::newRow("in English") << QStringList{"--check", "--connection", "Garbled"} << 1
                                << QStringList{"Garbled\tEMPLOYEE sample\t2 rows, 1 not clean text",
                                               "Garbled\trenamable\tno"}
                                << "";
}

void CommandLineTest::checkSaysWhetherARenameCanRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QFETCH(QString, unsaid);
    addBrokenSections(ws_->connectionsFile(), ws_->path(QStringLiteral("gone/dead.fdb")));
    fixture::ConnectionOptions bare;
    bare.section = QStringLiteral("Bare");
    // A second file name, so that the new database is put beside shop.fdb, which [Vondal] still
    // needs in the same run.
    bare.database = ws_->makeDatabase(QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10));"),
                                      QStringLiteral("bare.fdb"));
    // A lead byte of code page 950 followed by a blank, which no character of it is, in a column
    // of no character set.
    fixture::ConnectionOptions garbled;
    garbled.section = QStringLiteral("Garbled");
    garbled.database = ws_->makeDatabase(
        QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10), EMPLOYEE_NAME VARCHAR(40));"
                       "INSERT INTO EMPLOYEE VALUES ('A001', 'Ann');"
                       "INSERT INTO EMPLOYEE VALUES ('A002', CAST(x'A120' AS VARCHAR(40) CHARACTER SET NONE));"),
        QStringLiteral("garbled.fdb"));
    QFile file(ws_->connectionsFile());
    QVERIFY(file.open(QIODevice::Append));
    // The line break in front keeps the new section's heading off the last line of the existing
    // text.
    file.write((u'\n' + fixture::connectionsFileText(bare) + u'\n' + fixture::connectionsFileText(garbled)).toUtf8());
    file.close();
    const Language language =
        QByteArray(QTest::currentDataTag()) == "in English" ? Language::English : Language::Chinese;
    const Run result = run(arguments, language);
    QVERIFY2(result.exitCode == exitCode,
             qPrintable(QStringLiteral("exit %1\n%2%3").arg(result.exitCode).arg(result.out, result.err)));
    const QStringList lines = result.out.split(u'\n');
    // Taken by value, since %F is replaced in the copy before the search.
    for (QString line : said) {
        line.replace(QStringLiteral("%F"), ws_->connectionsFile());
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral("\n---\n") + result.out));
    }
    if (!unsaid.isEmpty())
        QVERIFY2(!result.out.contains(unsaid), qPrintable(result.out));
    // A check looks and changes nothing, and it is not an attempt to rename: no record is expected
    // even where the answer is "no".
    QCOMPARE(codes(), before_);
    QVERIFY(journal().isEmpty());
}

// On a terminal the table shows a failure's first line; every line of it follows the table.
void CommandLineTest::checkOnATerminalShowsAFailureWhole()
{
    addBrokenSections(ws_->connectionsFile(), ws_->path(QStringLiteral("gone/dead.fdb")));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(commandLineEnvironment(Language::Chinese));
    // script(1) gives the program a terminal of its own.
    process->start(QStringLiteral("script"),
                   {"-qec",
                    QCoreApplication::applicationDirPath() + QStringLiteral("/EmpCode --check --connection Dead"),
                    "/dev/null"});
    const Run result = finish(*process);
    // The -e in the options makes script(1) end with the exit code of the program it ran; without
    // it this would say nothing about the check.
    QCOMPARE(result.exitCode, 1);
    // A terminal turns each line break into carriage return and line feed. The returns are removed
    // so that the expected text can be written with plain line breaks.
    const QString out = QString(result.out).remove(u'\r');
    QVERIFY2(out.contains(QStringLiteral("[Dead] 連線:\n  dbExpress Error: Connection failed\n  SQL Server Error: ")),
             qPrintable(out));
    // The system's own reason stands further down in the failure's text than its first line, which
    // is all the table has room for.
    QVERIFY2(out.contains(QStringLiteral("No such file or directory")), qPrintable(out));
}

// Every option that takes a value, followed by nothing and by each of the program's options: a
// usage error naming it, nothing changed, nothing recorded.
void CommandLineTest::valueOptionsNeverTakeAnOption()
{
    const QStringList options{"--old",     "--new",   "--batch",   "--connection",       "--dry-run", "--merge",
                              "--recover", "--check", "--history", "--list-connections", "--help",    "-h",
                              "--version", "-v"};
    // What each needs besides itself, so that it alone can be at fault.
    const QList<std::pair<QString, QStringList>> valued{{"--old", {"--new", "A009"}},
                                                        {"--new", {"--old", "A002"}},
                                                        {"--batch", {}},
                                                        {"--connection", {"--old", "A002", "--new", "A009"}}};
    // Four options with fifteen tries each, one with nothing after the option and fourteen with
    // another option after it, itself included: sixty runs of the program.
    for (const auto &[option, besides] : valued) {
        // The option under test always comes last, after what it needs besides, so the value it
        // lacks is the one thing wrong with the command line.
        QList<QStringList> tries{besides + QStringList{option}};
        for (const QString &other : options)
            tries << besides + QStringList{option, other};
        for (const QStringList &arguments : std::as_const(tries)) {
            const Run result = run(arguments);
            QVERIFY2(
                result.exitCode == 64,
                qPrintable(arguments.join(u' ') + QStringLiteral(": exit %1\n").arg(result.exitCode) + result.out));
            // The message has to name the option that lacks its value, not the one that follows
            // it. With "--old --help" the word --old must appear, and the help must not take over
            // with exit code 0.
            QVERIFY2(result.err.contains(option), qPrintable(arguments.join(u' ') + u'\n' + result.err));
        }
    }
    // One look after all sixty runs is enough: a change or a record made by one of them would
    // still be there.
    QCOMPARE(codes(), before_);
    QVERIFY(journal().isEmpty());
}

void CommandLineTest::windowTakesOneValuedConnection_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    // Without a value the window could quietly open on the default section, which is not what
    // somebody who typed --connection wanted.
    QTest::newRow("no value") << QStringList{"--connection"} << "--connection 缺少它的值..!";
    // [Other] is not in the connections file, yet the complaint is about the number of sections:
    // they are counted before a name is looked up. Hence exit code 64 and not the 1 of an unknown
    // section.
    QTest::newRow("two sections") << QStringList{"--connection", "Vondal", "--connection", "Other"}
                                  << "視窗只開啟一個資料庫：--connection 只能給一次..!";
}

// The window is refused before it would open on a section nobody meant. Without a display it is
// said on standard error alone; with one, in a box as well (form_main_test answers that box).
void CommandLineTest::windowTakesOneValuedConnection()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 64);
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
}

void CommandLineTest::batchFileForms_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");        // a line standard output must hold ("" for none)
    QTest::addColumn<QString>("neverSays");   // text it must not hold
    QTest::addColumn<QStringList>("holding"); // the EMPLOYEE codes afterwards
    // With carriage returns as well, so the rows made from these bytes also show that a return
    // does not become part of the new code.
    const QByteArray pairs = "A001,N001\r\nA002,N002\r\n";
    const QStringList renamed{"N001", "N002"};
    // A comment may follow a pair after a blank or a tab. Neither that white space nor the text
    // behind it may end up in the code.
    QTest::newRow("a comment after a pair") << QByteArray("A001,N001 # moved\nA002,N002\t# and this one\n") << 0 << ""
                                            << "" << renamed;
    // Without white space before it, # is an ordinary character of a code.
    QTest::newRow("# within a code") << QByteArray("A001,N#1\n") << 0 << ""
                                     << "" << QStringList{"A002", "N#1"};
    // The text is plain ASCII, so it has as many UTF-16 units as bytes, and twice the size is the
    // number of bytes to copy. utf16() gives the units in the machine's own byte order.
    QTest::newRow("UTF-16 LE with its mark")
        << QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char *>(QString::fromLatin1(pairs).utf16()), pairs.size() * 2)
        << 0 << ""
        << "" << renamed;
    QByteArray bigEndian("\xFE\xFF");
    // Built by hand so as not to depend on the machine: the high byte comes first and is zero for
    // these characters.
    for (const char c : pairs)
        bigEndian.append('\0').append(c);
    QTest::newRow("UTF-16 BE with its mark") << bigEndian << 0 << ""
                                             << "" << renamed;
    // mid(2) drops the two bytes of the mark. What is left is full of NUL bytes, and the message
    // has to name the likely cause instead of reporting a control character line by line.
    QTest::newRow("UTF-16 without its mark")
        << bigEndian.mid(2) << 2 << "%1: 檔案含有 NUL 字元，可能是沒有 BOM 的 UTF-16 檔案；請存成 UTF-8..!"
        << "控制字元" << QStringList{"A001", "A002"};
    // One problem, said once.
    QTest::newRow("a pair given twice") << QByteArray("A001,N001\nA001,N001\n") << 2
                                        << "%1:2: A001,N001 這組代號也在第 1 行..!"
                                        << "新員工代號 N001 也在" << QStringList{"A001", "A002"};
}

void CommandLineTest::batchFileForms()
{
    QFETCH(QByteArray, file);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(QString, neverSays);
    QFETCH(QStringList, holding);
    const QString path = ws_->path(QStringLiteral("pairs.txt"));
    fixture::writeFile(path, file);
    const Run result = run({"--batch", path});
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.out + result.err));
    if (!says.isEmpty())
        QVERIFY2(result.out.split(u'\n').contains(says.arg(path)), qPrintable(result.out));
    // The second text may appear once if the expected line itself contains it, and otherwise not
    // at all. With the rows above the limit comes out as 0.
    if (!neverSays.isEmpty())
        QVERIFY2(result.out.count(neverSays) <= (says.contains(neverSays) ? 1 : 0), qPrintable(result.out));
    // The table is read from the database and in order, so the list shows both that the wanted
    // codes are there and that no other employee was added or lost.
    QCOMPARE(Channels().rows(QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE ORDER BY 1")), holding);
}

// A column left out says why in its own words, once.
void CommandLineTest::dryRunSaysEachReasonOnce()
{
    fixture::ConnectionOptions options;
    // The usual shop with one more table, under another name because init() has already made
    // shop.fdb. An INTEGER column can never hold a code such as A002.
    options.database = ws_->makeDatabase(kShop + QStringLiteral("CREATE TABLE LEGACY (EMPLOYEE_ID INTEGER);\n"),
                                         QStringLiteral("legacy.fdb"));
    // Points the program at the second database. before_ still describes the first, so this test
    // does not compare with it.
    ws_->useConnection(options);
    const Run dry = run({"--old", "A002", "--new", "A009", "--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(
        dry.out.split(u'\n').contains(QStringLiteral("EMPLOYEE_ID\tLEGACY\t0\tINTEGER 容不下原員工代號 A002，略過..!")),
        qPrintable(dry.out));
    QCOMPARE(dry.out.count(QStringLiteral("略過")), 1);
}

void CommandLineTest::journalBeginsEachRecordOnItsOwnLine_data()
{
    // What the journal already ends with, as a full disk, a crash or another program left it.
    QTest::addColumn<QByteArray>("left");
    // It ends within a value and without a line break. A record simply appended would join this
    // line, and both would then be unreadable.
    QTest::newRow("a record cut short") << QByteArray(
        R"({"changes":[],"connection":"Vondal","database":"x","outcome":"ren)");
    QTest::newRow("a line of garbage, then a cut record")
        << QByteArray("\x01\x02 not json at all\n{\"outcome\":\"renamed\",\"pairs\":[{\"old\":\"Q1\"");
    // The ordinary case beside the two damaged ones: the file already ends in a line break.
    QTest::newRow("a whole record") << QByteArray(
        R"({"changes":[],"database":"x","durationMs":1,"outcome":"refused","pairs":[{"new":"Q2","old":"Q1"}],"time":"2026-01-01T00:00:00.000Z","user":"u"})"
        "\n");
}

// The next attempt's record stands on a line of its own, and --history and the journal's readers
// find it whatever came before.
void CommandLineTest::journalBeginsEachRecordOnItsOwnLine()
{
    QFETCH(QByteArray, left);
    fixture::writeFile(ws_->path(QStringLiteral("state/EmpCode/renames.jsonl")), left);
    QCOMPARE(run({"--old", "A002", "--new", "A009"}).exitCode, 0);
    const QList<QJsonObject> records = journal();
    QVERIFY(!records.isEmpty());
    // The last record is examined because the first may be the one that was left there. Printing
    // it whole on failure shows which of the two was read.
    QVERIFY2(records.last().value("outcome").toString() == QStringLiteral("renamed"),
             qPrintable(QString::fromUtf8(QJsonDocument(records.last()).toJson())));
    QCOMPARE(records.last().value("pairs").toArray().first()["new"].toString(), QStringLiteral("A009"));
    const Run history = run({"--history", "1"});
    QCOMPARE(history.exitCode, 0);
    const QStringList lines = history.out.split(u'\n', Qt::SkipEmptyParts);
    // The heading and one attempt. The damaged text before it neither takes the place of the
    // attempt nor adds a line.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.last().contains(QStringLiteral("A002 -> A009")), qPrintable(history.out));
}

// Two programs record at once, fifty times each: every record whole, on its own line.
void CommandLineTest::programsAppendingAtOnceNeverInterleave()
{
    constexpr int kEach = 50;
    QSet<QString> expected;
    for (int i = 0; i < kEach; ++i) {
        // Refused for a blank new code before any connection: the two never wait on the database.
        std::unique_ptr<QProcess> first(start({"--old", QStringLiteral("P%1").arg(i), "--new", " "}));
        // Started before the first is waited for, so the two overlap and may reach the journal at
        // the same moment. Waiting in between would leave nothing to test.
        std::unique_ptr<QProcess> second(start({"--old", QStringLiteral("Q%1").arg(i), "--new", " "}));
        QCOMPARE(finish(*first).exitCode, 2);
        QCOMPARE(finish(*second).exitCode, 2);
        expected << QStringLiteral("P%1").arg(i) << QStringLiteral("Q%1").arg(i);
    }
    // The file is read raw, line by line, not through journal(), so that a single line that is not
    // valid JSON fails the test.
    QFile file(ws_->path(QStringLiteral("state/EmpCode/renames.jsonl")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QSet<QString> recorded;
    int lines = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        ++lines;
        QJsonParseError error;
        const QJsonDocument record = QJsonDocument::fromJson(line, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
        recorded << record.object().value("pairs").toArray().first()["old"].toString();
    }
    // The count and the set are needed together: the set alone would hide a record written twice,
    // the count alone a record that replaced another. 100 lines and 100 different codes mean each
    // was written once.
    QCOMPARE(lines, 2 * kEach);
    QCOMPARE(recorded, expected);
}

// A code may hold anything a terminal obeys; --history shows it and never sends it.
void CommandLineTest::historyShowsControlCharactersEscaped()
{
    // Clears the screen, changes the colour, starts a line of its own and reverses the reading
    // direction with U+202E. Printed raw, it could hide or forge entries of the history.
    const QString hostile = QStringLiteral("Z\x1b[2J\x1b[31mX\nfake line\u202e");
    QCOMPARE(run({"--old", "A002", "--new", hostile}).exitCode, 2);
    // The journal keeps the code as it was typed. The escaping belongs to the display, so no
    // information is lost in the file.
    QCOMPARE(journal().last().value("pairs").toArray().first()["new"].toString(), hostile);
    const Run history = run({"--history"});
    QCOMPARE(history.exitCode, 0);
    QVERIFY(!history.out.contains(QChar(0x1b)));
    QVERIFY(!history.out.contains(QChar(0x202e)));
    const QStringList lines = history.out.split(u'\n', Qt::SkipEmptyParts);
    // The heading and a single row: the line break within the code did not produce a line that
    // looks like another attempt.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.last().contains(QStringLiteral("A002 -> Z\\e[2J\\e[31mX\\nfake line\\u202e")),
             qPrintable(history.out));
}

// Records before the last ones are not needed: however the journal began, the last attempts show,
// a run over several databases once, with its recovery taken into it.
void CommandLineTest::historyReadsFromTheEnd()
{
    QByteArray journalText;
    // Appends one record to the text in memory. The time is the same in all of them, so the order
    // of the attempts can only come from their place in the file.
    const auto record = [&](const QString &old, const QString &outcome, const QString &run,
                            const QString &detail = QString()) {
        QJsonObject json{{"time", "2026-12-01T09:00:00.000Z"},
                         {"user", "ann"},
                         {"database", "x"},
                         {"outcome", outcome},
                         {"durationMs", 5},
                         {"changes", QJsonArray()},
                         {"pairs", QJsonArray{QJsonObject{{"old", old}, {"new", old + "N"}}}}};
        if (!run.isEmpty())
            json.insert("run", run);
        if (!detail.isEmpty())
            json.insert("detail", detail);
        // Compact JSON has no line breaks, which keeps one record to one line. That is what makes
        // the line numbers below come out right.
        journalText += QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';
    };
    // Enough records for several of the reader's blocks; lines the reader must pass by among
    // them (3001 to 3003): a cut line, a renamed record whose pairs are no list, and a line longer
    // than several blocks.
    for (int i = 0; i < 3000; ++i)
        record(QStringLiteral("OLD%1").arg(i), "refused", QString());
    journalText += "garbage in the middle\n";
    journalText += R"({"time":"2026-12-01T09:00:00.000Z","user":"ann","database":"x","outcome":"renamed",)"
                   R"("pairs":"x","changes":[],"durationMs":5})"
                   "\n";
    journalText += QByteArray(300 * 1024, 'x') + '\n';
    record("CHAIN", "prepared", "run-1");
    record("CHAIN", "in limbo", "run-1");
    for (int i = 0; i < 100; ++i)
        record(QStringLiteral("LATE%1").arg(i), "refused", QString());
    // The last line of the file, and it belongs to a run that began a hundred attempts earlier. A
    // reader coming from the end meets it first and has to keep it until it finds where the run
    // started.
    record("CHAIN", "recovered: committed", "run-1", "transaction 7: SHOP2 shows it committed");
    fixture::writeFile(ws_->path(QStringLiteral("state/EmpCode/renames.jsonl")), journalText);

    const Run history = run({"--history", "102"});
    QCOMPARE(history.exitCode, 0);
    const QStringList lines = history.out.split(u'\n', Qt::SkipEmptyParts);
    // The heading and 102 attempts. The three records of CHAIN count as one attempt; counted
    // singly, the list would not reach back to OLD2999.
    QCOMPARE(lines.size(), 103);
    QVERIFY2(lines[1].contains(QStringLiteral("OLD2999 -> OLD2999N")), qPrintable(lines[1]));
    // The run shows once, where it began, with how it finally ended.
    QVERIFY2(lines[2].contains(QStringLiteral("CHAIN -> CHAINN")) && lines[2].contains(QStringLiteral("補救：已提交")),
             qPrintable(lines[2]));
    QVERIFY2(lines.last().contains(QStringLiteral("LATE99 -> LATE99N")), qPrintable(lines.last()));
    QCOMPARE(history.out.count(QStringLiteral("CHAIN -> ")), 1);
    // Each damaged line passed by is named, once, by its number.
    const QString journal = ws_->path(QStringLiteral("state/EmpCode/renames.jsonl"));
    QStringList told;
    for (int line : {3001, 3002, 3003})
        told << QStringLiteral("紀錄檔 %1 第 %2 行不是完整的紀錄，略過..!").arg(journal).arg(line);
    // In the order of the file, although it is read from its end, and with nothing else on
    // standard error.
    QCOMPARE(history.err.split(u'\n', Qt::SkipEmptyParts), told);
    // Read from the start (an undo looks for its run), the same lines are named.
    const Run whole = run({"--undo", "0123abcd"});
    // No run has this id, which makes it a usage error. The reason for it comes after the three
    // notes, so only the first three lines are compared.
    QCOMPARE(whole.exitCode, 64);
    QCOMPARE(whole.err.split(u'\n', Qt::SkipEmptyParts).mid(0, 3), told);
}

// The demo maker never replaces a file unless told to.
void CommandLineTest::demoMakerKeepsWhatExists()
{
    const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/make-demo-db");
    const QString database = ws_->path(QStringLiteral("shop.fdb"));
    const QString connections = ws_->connectionsFile();
    QFile before(connections);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray connectionsBefore = before.readAll();
    QProcess refused;
    // Both files exist already, and without --replace the maker has to leave the pair of them
    // alone. The connections file is compared byte for byte below.
    refused.start(maker, {database, connections});
    QVERIFY(refused.waitForFinished(60000));
    QCOMPARE(refused.exitCode(), 1);
    // Standard error is read as raw bytes, so the path is put into the encoding of file names
    // before the search.
    QVERIFY(refused.readAllStandardError().contains(QFile::encodeName(database) + " exists and is kept"));
    QCOMPARE(codes(), before_);
    QFile after(connections);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), connectionsBefore);

    QProcess help;
    help.start(maker, {"--help"});
    QVERIFY(help.waitForFinished(60000));
    QCOMPARE(help.exitCode(), 0);
    QVERIFY(help.readAllStandardOutput().contains("--replace"));

    QProcess replaced;
    // The connections go to a new file. The workspace's own file still names shop.fdb, so the
    // query below opens the replaced database under the same path.
    replaced.start(maker, {"--replace", database, ws_->path(QStringLiteral("demo.ini"))});
    QVERIFY(replaced.waitForFinished(120000));
    QCOMPARE(replaced.exitCode(), 0);
    // SLOW belongs to the shop of these tests and not to the demo. A count of 0 in the database's
    // catalog of tables shows that the file was really replaced and not just reported as such.
    QVERIFY(Channels()
                .rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SLOW'"))
                .contains(QStringLiteral("0")));
}

void CommandLineTest::manualPageMakerTakesADateOnly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // what standard output holds
    QTest::newRow("a date") << QStringList{"2026-12-17"} << 0 << "2026-12-17";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "usage: make-manpage DATE";
    QTest::newRow("an option") << QStringList{"--bogus"} << 64 << "";
    QTest::newRow("no date") << QStringList() << 64 << "";
    // Shaped like a date, but with month 13 and day 40: the value has to be checked, not just the
    // pattern of digits.
    QTest::newRow("not a date") << QStringList{"2026-13-40"} << 64 << "";
}

// The page's one input is its date: nothing else is ever printed as one.
void CommandLineTest::manualPageMakerTakesADateOnly()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QProcess process;
    process.setProcessEnvironment(commandLineEnvironment(Language::English));
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/make-manpage"), arguments);
    const Run result = finish(process);
    QCOMPARE(result.exitCode, exitCode);
    // An empty expectation means a refusal: nothing at all on standard output, which may be
    // redirected into the page's file, and the usage on standard error.
    if (out.isEmpty())
        QVERIFY2(result.out.isEmpty() && result.err.contains(QStringLiteral("usage:")), qPrintable(result.out));
    else
        QVERIFY2(result.out.contains(out), qPrintable(result.out));
    QVERIFY(!result.out.contains(QStringLiteral("--bogus")));
}

// Provides a QCoreApplication, which applicationDirPath() needs, without any graphics, so the test
// itself runs where there is no display. The class is declared in a .cpp file, and so its
// generated moc code has to be included at the end.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
