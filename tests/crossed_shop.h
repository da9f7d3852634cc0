// The shop the programs are driven on from outside: two employees who last changed each other's
// rows (A001 陳大文 by A002, A002 林美惠 by A001), three sales that hold both codes in both
// columns, and a STOCK row of A002 whose trigger refuses the code X999. Renaming A002 changes
// eight places in four tables. A test adds its own tables (and their rows) to the script and
// their columns to the codes' query.
#pragma once

#include "stock_refusal.h"

#include <QString>

namespace vondal::testing {

// `more` goes before the STOCK trigger: tables, rows and triggers of the test's own.
inline QString crossedShopScript(const QString &more = {})
{
    return QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL, EMPLOYEE_NAME VARCHAR(40), CHG_USER VARCHAR(10));
CREATE TABLE SALES (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
CREATE TABLE STOCK (ITEM INTEGER, CHG_USER VARCHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', '陳大文', 'A002');
INSERT INTO EMPLOYEE VALUES ('A002', '林美惠', 'A001');
INSERT INTO SALES VALUES (1, 'A002', 'A002');
INSERT INTO SALES VALUES (2, 'A001', 'A002');
INSERT INTO SALES VALUES (3, 'A002', 'A001');
INSERT INTO STOCK VALUES (10, 'A002');
COMMIT;
)") + more +
           kStockRefusesX999;
}

// Every code of the shop, one row per place: 'E' EMPLOYEE, 'S' SALES, 'T' STOCK, and what `more`
// selects (three columns: a letter, EMPLOYEE_ID, CHG_USER), in one order.
inline QString crossedShopCodes(const QString &more = {})
{
    return QStringLiteral("SELECT 'E', EMPLOYEE_ID, CHG_USER FROM EMPLOYEE UNION ALL "
                          "SELECT 'S', EMPLOYEE_ID, CHG_USER FROM SALES UNION ALL ") +
           more + QStringLiteral("SELECT 'T', '', CHG_USER FROM STOCK ORDER BY 1, 2, 3");
}

} // namespace vondal::testing
