// The program's five data-access objects, wired as the window wires them.
#pragma once

#include "db/client_data_set.h"
#include "db/sql_query.h"

namespace vondal::testing {

struct Channels {
    db::SqlConnection connection;
    db::SqlDataSet dataSet{connection};
    db::DataSetProvider provider{dataSet};
    db::ClientDataSet lookup{provider};
    db::SqlQuery statements{connection};

    // Every row of a query, fields joined by '|', rows in the query's order.
    QStringList rows(const QString &sql, const QStringList &params = {})
    {
        lookup.lookup(sql, params);
        QStringList result;
        for (; !lookup.eof(); lookup.next()) {
            QStringList fields;
            for (int i = 0; i < lookup.fieldCount(); ++i)
                fields << lookup.fieldAsString(i);
            result << fields.join(u'|');
        }
        return result;
    }
};

}  // namespace vondal::testing
