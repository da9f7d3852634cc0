// How the error box words its caption and its text.
#include "app/application_title.h"

#include <QTest>

using namespace vondal::app;

// Both tests are table-driven: each _data function fills the rows, and the test of the same name
// runs once per row on one pure text function.
class ErrorTextTest : public QObject {
    Q_OBJECT
  private slots:
    void title_data();
    void title();
    void closingPeriod_data();
    void closingPeriod();
};

void ErrorTextTest::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/opt/shop/EmpCode"
                           << "Empcode";
    // The caption starts after the last slash and ends at the first dot, not the last one:
    // EMPCODE.v2.exe gives EMPCODE, then Empcode.
    QTest::newRow("cut at first dot") << "/opt/shop/EMPCODE.v2.exe"
                                      << "Empcode";
    // Lower-casing starts at the second character; the first is kept as it is, so a small e does
    // not become a capital.
    QTest::newRow("first character kept") << "empCode"
                                          << "empcode";
    QTest::newRow("dot first") << "/x/.hidden"
                               << "";
    QTest::newRow("Chinese name") << "/x/員工代號UPD.exe"
                                  << "員工代號upd";
}

void ErrorTextTest::title()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(applicationTitleFor(path), expected);
}

void ErrorTextTest::closingPeriod_data()
{
    // In ASCII order, the endings that stay unchanged here (line break, blank, exclamation mark,
    // comma, hyphen, period) come no later than the period. The slash follows it directly and does
    // get one, so the slash and period rows pin the boundary.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Missing Database property"
                            << "Missing Database property.";
    QTest::newRow("digit") << "code 13"
                           << "code 13.";
    QTest::newRow("colon") << "reason:"
                           << "reason:.";
    QTest::newRow("question mark") << "why?"
                                   << "why?.";
    QTest::newRow("slash") << "a/"
                           << "a/.";
    QTest::newRow("double-byte") << "資料錯誤"
                                 << "資料錯誤.";
    QTest::newRow("period") << "done."
                            << "done.";
    QTest::newRow("exclamation") << "處理完成..!"
                                 << "處理完成..!";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("hyphen") << "a-"
                            << "a-";
    QTest::newRow("blank") << "a "
                           << "a ";
    QTest::newRow("line break") << "a\n"
                                << "a\n";
    // An empty message has no last character to look at and must stay empty rather than become a
    // lone period.
    QTest::newRow("empty") << ""
                           << "";
}

void ErrorTextTest::closingPeriod()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withClosingPeriod(message), shown);
}

QTEST_GUILESS_MAIN(ErrorTextTest)
#include "error_text_test.moc"
