// The checks run when the focus leaves the old-code and new-code fields, on a real database.
#include "app/form/field_checks.h"
#include "fixture/channels.h"
#include "fixture/recording_form.h"
#include "workspace.h"

#include <QTest>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

// Runs the two exit checks, checkOldCodeOnExit and checkNewCodeOnExit, against a real database and
// a form that records what they do to it. Each data row gives the typed text and what must remain
// in the field, the message shown and the field that gets the focus. The database is built once in
// initTestCase from this script, whereas each row gets its own Channels and RecordingForm, so
// neither texts nor an open connection pass from row to row. The stored codes include two blanks,
// a code without a name and a code held twice, as the rows need them.
const QString kSchema = QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10), EMPLOYEE_NAME VARCHAR(40));"
                                       "INSERT INTO EMPLOYEE VALUES ('A001', '陳大文');"
                                       "INSERT INTO EMPLOYEE VALUES ('  ', '空白代號');"
                                       "INSERT INTO EMPLOYEE VALUES ('NONAME', NULL);"
                                       "INSERT INTO EMPLOYEE VALUES ('TWIN', '雙胞胎');"
                                       "INSERT INTO EMPLOYEE VALUES ('TWIN', '雙胞胎');");

// Compared character for character with what the check reports, prefix and dots included.
const QString kOldMissing = QStringLiteral("Warning: 原員工代號不存在目前資料中..!");
const QString kNewInUse = QStringLiteral("Warning: 新員工代號已存在目前資料中..!");

} // namespace

class CodeChecksTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void oldCode_data();
    void oldCode();
    void newCode_data();
    void newCode();

  private:
    Workspace ws_;
};

// Runs once before the first row: the connections file must name the new database before a
// Channels opens its connection.
void CodeChecksTest::initTestCase()
{
    fixture::ConnectionOptions options;
    options.database = ws_.makeDatabase(kSchema);
    ws_.useConnection(options);
}

// An empty message means that none may be shown, and an empty focus that the check must leave the
// focus alone.
void CodeChecksTest::oldCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("oldAfter");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The name field starts with a previous employee's name.
    QTest::newRow("found shows the name") << "A001"
                                          << "A001"
                                          << "陳大文"
                                          << ""
                                          << "";
    // On a miss the previous name must go as well, or it would stand beside an emptied code field.
    QTest::newRow("missing warns and clears") << "Z999"
                                              << ""
                                              << "" << kOldMissing << "old";
    // With nothing typed even the previous name stays: the check returns without touching the
    // form.
    QTest::newRow("empty does nothing") << ""
                                        << ""
                                        << "前一位"
                                        << ""
                                        << "";
    // Two blanks match the stored two-blank code, so the check must not trim the text or take it
    // for empty.
    QTest::newRow("blanks are a code") << "  "
                                       << "  "
                                       << "空白代號"
                                       << ""
                                       << "";
    QTest::newRow("blanks not held warn") << "   X"
                                          << ""
                                          << "" << kOldMissing << "old";
    // The code exists, so no warning: a NULL name becomes an empty text and replaces the previous
    // one.
    QTest::newRow("null name empties the name") << "NONAME"
                                                << "NONAME"
                                                << ""
                                                << ""
                                                << "";
    // TWIN is stored twice. More than one row counts as found, not as missing or as an error.
    QTest::newRow("several rows: the first one's name") << "TWIN"
                                                        << "TWIN"
                                                        << "雙胞胎"
                                                        << ""
                                                        << "";
    // Joined into the SQL text, this would close the literal and match every employee. It must be
    // compared as one odd code that nobody holds.
    QTest::newRow("apostrophe is only a character") << "A' OR '1'='1"
                                                    << ""
                                                    << "" << kOldMissing << "old";
    // Forty characters against VARCHAR(10) must end as an ordinary missing code, not as a database
    // error.
    QTest::newRow("longer than the column finds nothing") << QString(40, u'A') << ""
                                                          << "" << kOldMissing << "old";
}

void CodeChecksTest::oldCode()
{
    QFETCH(QString, typed);
    QFETCH(QString, oldAfter);
    QFETCH(QString, nameAfter);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // A connection of its own for each row: the last check of this test asks whether this row
    // opened it.
    Channels db;
    RecordingForm form;
    form.oldText = typed;
    form.nameText = QStringLiteral("前一位");
    app::checkOldCodeOnExit(form, db.lookup);
    QCOMPARE(form.oldText, oldAfter);
    QCOMPARE(form.nameText, nameAfter);
    // Compares the whole list, so a warning shown twice fails too.
    QCOMPARE(form.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(form.focus, focus);
    // Nothing opens a connection for an empty field.
    QCOMPARE(db.connection.connected(), !typed.isEmpty());
}

void CodeChecksTest::newCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("newAfter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("unused passes") << "A009"
                                   << "A009"
                                   << ""
                                   << "";
    QTest::newRow("in use warns and clears") << "A001"
                                             << "" << kNewInUse << "new";
    // The check looks at the new code alone: a code that employees hold is refused whichever old
    // code was typed.
    QTest::newRow("the old code again is in use") << "TWIN"
                                                  << "" << kNewInUse << "new";
    QTest::newRow("empty does nothing") << ""
                                        << ""
                                        << ""
                                        << "";
    // SQL comparison pads the shorter text with blanks, so "A001 " equals the stored "A001" and is
    // in use.
    QTest::newRow("trailing blank equals the stored code") << "A001 "
                                                           << "" << kNewInUse << "new";
    // Padding is added at the end only, so a leading blank makes a different code, which is kept
    // as typed.
    QTest::newRow("leading blank is another code") << " A001"
                                                   << " A001"
                                                   << ""
                                                   << "";
}

void CodeChecksTest::newCode()
{
    QFETCH(QString, typed);
    QFETCH(QString, newAfter);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Channels db;
    RecordingForm form;
    form.newText = typed;
    app::checkNewCodeOnExit(form, db.lookup);
    QCOMPARE(form.newText, newAfter);
    QCOMPARE(form.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(form.focus, focus);
}

QTEST_GUILESS_MAIN(CodeChecksTest)
#include "code_checks_test.moc"
