// Looks an employee up in the master table by code, the code bound as a parameter.
#pragma once

#include "db/client_data_set.h"

namespace vondal::rename {

// Leaves the rows (EMPLOYEE_ID, EMPLOYEE_NAME) on the lookup channel; true when there is one.
bool lookupEmployee(db::ClientDataSet &lookup, const QString &code);

} // namespace vondal::rename
