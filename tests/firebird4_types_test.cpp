// Code columns of the types Firebird 4 added (INT128 and the NUMERIC and DECIMAL it carries,
// DECFLOAT, times with a time zone), on a Firebird 4 server: a code such a column can hold is
// renamed there, one it cannot is left out or refused, and every message names the type as a
// column definition spells it.
#include "fixture/channels.h"
#include "fixture/firebird_server.h"
#include "program_run.h"
#include "workspace.h"

#include <QTest>

#include <cstdio>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

struct TypedTable {
    const char *table;
    const char *type; // as declared, and as the messages must name it
    bool numeric;     // whether it can hold a code of digits
};

const TypedTable kTables[] = {
    {"T_INT128", "INT128", true},
    {"T_NUMERIC", "NUMERIC(30,0)", true},
    {"T_DECIMAL", "DECIMAL(20,2)", true},
    {"T_DECFLOAT16", "DECFLOAT(16)", true},
    {"T_DECFLOAT34", "DECFLOAT(34)", true},
    {"T_TIME_TZ", "TIME WITH TIME ZONE", false},
    {"T_TIMESTAMP_TZ", "TIMESTAMP WITH TIME ZONE", false},
};

QString shopScript()
{
    QString script = QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, "
                                    "EMPLOYEE_NAME VARCHAR(40), CHG_USER VARCHAR(10));\n");
    for (const TypedTable &t : kTables)
        script += QStringLiteral("CREATE TABLE %1 (ID INTEGER, EMPLOYEE_ID %2);\n")
                      .arg(QLatin1String(t.table), QLatin1String(t.type));
    script += QStringLiteral("COMMIT;\nINSERT INTO EMPLOYEE VALUES ('A002', 'x', 'A002');\n"
                             "INSERT INTO EMPLOYEE VALUES ('1001', 'y', '1001');\n");
    for (const TypedTable &t : kTables)
        script += t.numeric ? QStringLiteral("INSERT INTO %1 VALUES (1, 1001);\nINSERT INTO %1 VALUES (2, 1002);\n")
                                  .arg(QLatin1String(t.table))
                            : QStringLiteral("INSERT INTO %1 VALUES (1, NULL);\n").arg(QLatin1String(t.table));
    return script;
}

} // namespace

class Firebird4TypesTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void dryRunNamesEachTypeLeftOut();
    void digitsAreRenamedWhereTheyFit();
    void refusalNamesTheType();

  private:
    // The column's values as text, by ID.
    QStringList valuesOf(const char *table)
    {
        return Channels().rows(
            QStringLiteral("SELECT CAST(EMPLOYEE_ID AS VARCHAR(50)) FROM %1 ORDER BY ID").arg(QLatin1String(table)));
    }

    FirebirdServer server_{ServerVersion::Firebird4};
    std::unique_ptr<Workspace> ws_;
};

void Firebird4TypesTest::initTestCase()
{
    QVERIFY(server_.start());
}

void Firebird4TypesTest::init()
{
    ws_ = std::make_unique<Workspace>();
    ConnectionOptions options;
    options.database = server_.url(ws_->makeServedDatabase(server_, shopScript()));
    options.password = FirebirdServer::password(server_.version());
    ws_->useConnection(options);
}

void Firebird4TypesTest::dryRunNamesEachTypeLeftOut()
{
    const ProgramRun run = runEmpCode({"--old", "A002", "--new", "A009", "--dry-run"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QStringList lines = run.output.split(u'\n');
    for (const TypedTable &t : kTables) {
        const QString line = QStringLiteral("EMPLOYEE_ID\t%1\t0\t%2 容不下原員工代號 A002，略過..!")
                                 .arg(QLatin1String(t.table), QLatin1String(t.type));
        QVERIFY2(lines.contains(line), qPrintable(line + u'\n' + run.output));
    }
    QVERIFY2(!run.output.contains(QStringLiteral("type ")), qPrintable(run.output));
}

void Firebird4TypesTest::digitsAreRenamedWhereTheyFit()
{
    const ProgramRun run = runEmpCode({"--old", "1001", "--new", "1009"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(Channels().rows(QStringLiteral("SELECT EMPLOYEE_ID, CHG_USER FROM EMPLOYEE ORDER BY 1")),
             QStringList({"1009|1009", "A002|A002"}));
    for (const TypedTable &t : kTables) {
        const QStringList values = valuesOf(t.table);
        QVERIFY2(t.numeric ? values.size() == 2 && values[0].startsWith(QStringLiteral("1009")) &&
                                 values[1].startsWith(QStringLiteral("1002"))
                           : values == QStringList{QString()},
                 qPrintable(QLatin1String(t.table) + u' ' + values.join(u',')));
    }
}

// Rows hold the old code of digits, which the new code of letters cannot replace: nothing changes.
void Firebird4TypesTest::refusalNamesTheType()
{
    const ProgramRun run = runEmpCode({"--old", "1001", "--new", "A009"});
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("T_INT128.EMPLOYEE_ID 是 INT128，有資料使用原員工代號 1001，"
                                                "卻容不下新員工代號 A009..!")),
             qPrintable(run.output));
    QCOMPARE(Channels().rows(QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE ORDER BY 1")),
             QStringList({"1001", "A002"}));
    QVERIFY(valuesOf("T_INT128").first().startsWith(QStringLiteral("1001")));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString reason;
    if (!FirebirdServer::available(&reason, ServerVersion::Firebird4)) {
        std::fprintf(stderr, "SKIP: %s\n", qPrintable(reason));
        return 77;
    }
    Firebird4TypesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "firebird4_types_test.moc"
