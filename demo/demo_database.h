// Makes the demo shop database through the program's own driver and client library, so that the
// demo maker needs no Firebird tool and runs wherever the program does: a local path is made by
// the embedded engine, host:path or host/port:path by that server.
#pragma once

#include <QString>
#include <QStringList>

namespace vondal::demo {

struct DemoLogin {
    QString userName;
    QString password; // the embedded engine checks none
};

// The script's statements, each without its ';': quoted text and "--" comments are kept whole.
QStringList scriptStatements(const QString &script);

// Creates the database (a file that exists is an error, the server's or the engine's) and runs the
// script in it, its text sent in code page 950 as the program's data is stored; a COMMIT
// statement commits what came before. Raises std::runtime_error with the database's words.
void createDemoDatabase(const QString &database, const DemoLogin &login, const QString &script);

} // namespace vondal::demo
