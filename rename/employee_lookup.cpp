#include "employee_lookup.h"

namespace vondal::rename {

bool lookupEmployee(db::ClientDataSet &lookup, const QString &code)
{
    lookup.lookup(QStringLiteral("SELECT EMPLOYEE_ID, EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = ?"), {code});
    return lookup.recordCount() > 0;
}

} // namespace vondal::rename
