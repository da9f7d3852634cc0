// What an administrator wants to know of a connections file's section before a first rename,
// found without changing anything: whether the database answers, what it is, whether it holds
// what a rename needs, and whether its text reads cleanly in the connection's character set.
#pragma once

#include "db/channels.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vondal::rename {

struct InstallationCheck {
    QString section;
    QString problem; // the section's or the connection's, when the database could not be asked
    QString serverVersion;
    QString ods; // "12.0"
    int pageSize = 0;
    bool forcedWrites = false;
    bool employeeTable = false;
    QStringList employeeColumnsMissing; // of EMPLOYEE_ID and EMPLOYEE_NAME
    int employeeIdTables = 0;           // tables the first pass would touch
    int changedByTables = 0;            // tables the second pass would touch
    int runsInLimbo = 0;                // this program's
    QString charSet;                    // the connection's, "NONE" when none is configured
    QString converter;                  // the code page text is decoded with
    int sampleRows = 0;                 // EMPLOYEE rows read
    int sampleFaults = 0;               // of them, rows whose text is not clean in that code page
    QString sampleProblem;              // why EMPLOYEE's rows could not be read
    QStringList writeProblems;          // a read-only database, a code column the login may not update

    bool reachable() const { return problem.isEmpty(); }
    // Whether a rename can run here: reachable, EMPLOYEE with both columns, nothing of ours in
    // limbo, its text clean, its code columns writable by this login.
    bool renamable() const
    {
        return reachable() && employeeTable && employeeColumnsMissing.isEmpty() && runsInLimbo == 0 &&
               sampleFaults == 0 && sampleProblem.isEmpty() && writeProblems.isEmpty();
    }
};

// Looks at the section's database in a read-only transaction; a failure is kept in `problem`.
InstallationCheck checkInstallation(const QString &section, db::Channels &channels);

} // namespace vondal::rename
