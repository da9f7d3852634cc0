/*
 * Fetches an employee's row by its code and tells a missing row apart from one with an empty name.
 */
#include "employee_lookup.h"

namespace vondal::rename {

std::optional<QString> lookupEmployee(db::LookupChannel &lookup, const QString &code)
{
    lookup.lookup(QStringLiteral("SELECT EMPLOYEE_ID, EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = ?"), {code});
    if (lookup.recordCount() == 0)
        return std::nullopt;
    return lookup.fieldAsString(1);
}

} // namespace vondal::rename
