#include "driver_loader.h"

#include "connection_opening.h"

#include "config_paths.h"
#include "db_error.h"
#include "driver/shared_library.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace vondal::db {
namespace {

std::atomic<bool> signalsLeftToProgram{false};

// Every entry function that made a driver, with the client library it was given.
struct LoadedClient {
    driver::GetDriverFunc entry;
    QByteArray vendorLib;
    bool operator==(const LoadedClient &) const = default;
};
std::mutex loadedMutex;
std::vector<LoadedClient> loaded;

void remember(const LoadedClient &client)
{
    const std::lock_guard lock(loadedMutex);
    if (std::find(loaded.begin(), loaded.end(), client) == loaded.end())
        loaded.push_back(client);
}

// A bare name is looked for beside the program first, then where the platform looks.
void *openLibrary(const QByteArray &name)
{
    const QString path = QFile::decodeName(name);
    if (!path.contains(u'/') && !path.contains(QDir::separator())) {
        if (void *handle = driver::openSharedLibrary(QDir(executableDir()).filePath(path).toStdString()))
            return handle;
    }
    return driver::openSharedLibrary(path.toStdString());
}

} // namespace

std::unique_ptr<driver::Driver> loadDriver(const DriverSettings &settings)
{
    // Driver libraries stay loaded: the drivers they made may outlive any one attempt.
    void *library = openLibrary(settings.libraryName);
    if (!library) {
        // The operator's text is the documented one; the loader's reason goes to standard error.
        qWarning("%s", driver::lastLibraryError().c_str());
        throw DbError(QStringLiteral("Unable to Load %1").arg(QFile::decodeName(settings.libraryName)));
    }
    auto entry = reinterpret_cast<driver::GetDriverFunc>(
        settings.getDriverFunc.isEmpty() ? nullptr
                                         : driver::librarySymbol(library, settings.getDriverFunc.constData()));
    if (!entry)
        throw DbError(
            QStringLiteral("Unable to Find Procedure %1").arg(QString::fromLocal8Bit(settings.getDriverFunc)));
    driver::Driver *made = nullptr;
    if (!entry(settings.vendorLib.constData(), &made) || !made)
        throw DbError(QStringLiteral("Unable to Load %1").arg(QFile::decodeName(settings.vendorLib)));
    std::unique_ptr<driver::Driver> driver(made);
    remember({entry, settings.vendorLib});
    if (signalsLeftToProgram)
        driver->leaveSignalsToProgram();
    return driver;
}

int endDrivers(const int exitCode)
{
    // An attempt to open that was given up on may still be inside a client library: shutting it
    // down, or running the destructors of its statics, under that thread could hang or crash the
    // program's end, which the system cleans up.
    if (abandonedOpeningsPending()) {
        std::fflush(nullptr);
        ::_exit(exitCode);
    }
    const std::lock_guard lock(loadedMutex);
    for (const LoadedClient &client : loaded) {
        driver::Driver *made = nullptr;
        if (client.entry(client.vendorLib.constData(), &made) && made)
            std::unique_ptr<driver::Driver>(made)->shutDown();
    }
    loaded.clear();
    return exitCode;
}

void leaveSignalsToProgram()
{
    signalsLeftToProgram = true;
}

} // namespace vondal::db
