// The description a run over several databases leaves with its prepared transaction: what one
// run writes, a recovery reads back whole, and nothing else passes for one of this program's.
#include "rename/run/run_description.h"

#include <QTest>

using namespace vondal::rename;

// Qt Test runs the private slots. One ending in _data fills a table, and the slot of the same name
// without the suffix then runs once per row, fetching columns by the names given there.
class RunDescriptionTest : public QObject {
    Q_OBJECT
  private slots:
    void readsBackWhatItWrote_data();
    void readsBackWhatItWrote();
    void takesOnlyAWholeDescription_data();
    void takesOnlyAWholeDescription();
    void printsControlCharactersEscaped();
};

void RunDescriptionTest::readsBackWhatItWrote_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<bool>("finish");
    QTest::newRow("plain") << QStringList{"SHOP1", "SHOP2"} << "A002"
                           << "A009" << false;
    // Blanks, commas and percent signs would split or end a field if they were written as they are.
    QTest::newRow("names and codes that look like separators") << QStringList{"North shop", "a,b", "100%"} << " A 002"
                                                               << "A009 witness X old Y" << false;
    QTest::newRow("not ASCII") << QStringList{"台北店", "高雄店"} << "林01"
                               << "陳02" << false;
    QTest::newRow("a finish") << QStringList{"SHOP1", "SHOP2"} << "A002"
                              << "A009" << true;
    // The text ends in "new finish finish", so the parser has to tell code from mark by position:
    // the first word after "new" is the code, and one more "finish" sets the flag.
    QTest::newRow("a finish of a code that reads as the mark") << QStringList{"SHOP1"} << "A002"
                                                               << "finish" << true;
}

void RunDescriptionTest::readsBackWhatItWrote()
{
    QFETCH(QStringList, members);
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(bool, finish);
    // The witness is the first member, so its name takes the same escaping in two places of the
    // text.
    const RunDescription run{QStringLiteral("8d0c2f8e-1"), members, members.first(), oldCode, newCode, finish};
    const QByteArray written = describeRun(run);
    QVERIFY2(written.startsWith("EmpCode run 8d0c2f8e-1 over "), written.constData());
    const std::optional<RunDescription> read = parseRunDescription(written);
    // A failed QVERIFY returns from the test, so the dereferences below run only on a value.
    QVERIFY(read);
    QCOMPARE(read->runId, run.runId);
    QCOMPARE(read->members, members);
    QCOMPARE(read->witness, members.first());
    QCOMPARE(read->oldCode, oldCode);
    QCOMPARE(read->newCode, newCode);
    QCOMPARE(read->finish, finish);
}

void RunDescriptionTest::takesOnlyAWholeDescription_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<QString>("witness"); // as read, when ours
    QTest::newRow("this version's") << QByteArray("EmpCode run r1 over S1,S2 witness S1 old A new B") << true << "S1";
    QTest::newRow("this version's finish")
        << QByteArray("EmpCode run r1 over S1,S2 witness S1 old A new B finish") << true << "S1";
    // Only "finish" may follow the new code; another word there refuses the whole description
    // instead of being ignored.
    QTest::newRow("a mark not ours") << QByteArray("EmpCode run r1 over S1,S2 witness S1 old A new B undo") << false
                                     << "";
    // Left in limbo by an earlier version: no witness, no codes.
    QTest::newRow("the earlier version's") << QByteArray("EmpCode run r1 over S1,S2") << true << "";
    QTest::newRow("another program's") << QByteArray("nightly transfer") << false << "";
    // The short form counts only when the text ends right after the member list, so a valid
    // beginning is not enough.
    QTest::newRow("our prefix, then more") << QByteArray("EmpCode run r1 over S1,S2 and something else") << false << "";
    QTest::newRow("a line break after it") << QByteArray("EmpCode run r1 over S1,S2\n") << false << "";
    QTest::newRow("an empty member") << QByteArray("EmpCode run r1 over S1,,S2") << false << "";
    // %FF has the shape of an escape, but the byte FF occurs nowhere in valid UTF-8.
    QTest::newRow("a broken escape") << QByteArray("EmpCode run r1 over S1,S2 witness S1 old %FF new B") << false << "";
}

void RunDescriptionTest::takesOnlyAWholeDescription()
{
    QFETCH(QByteArray, description);
    QFETCH(bool, ours);
    QFETCH(QString, witness);
    const std::optional<RunDescription> read = parseRunDescription(description);
    QCOMPARE(read.has_value(), ours);
    // A refused description leaves no value to dereference. When ours is true, the comparison
    // above has already shown that there is one.
    if (ours)
        QCOMPARE(read->witness, witness);
}

void RunDescriptionTest::printsControlCharactersEscaped()
{
    // Bytes 1b, 0a and 7f each become a backslash, an x and two lowercase hex digits. The "[2J"
    // after the escape byte is printable and stays as it is.
    QCOMPARE(printableDescription("EmpCode\x1b[2J run\n\x7f"), QStringLiteral("EmpCode\\x1b[2J run\\x0a\\x7f"));
}

QTEST_GUILESS_MAIN(RunDescriptionTest)
#include "run_description_test.moc"
