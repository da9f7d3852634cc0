/*
 * Looks for the first thing that would stop a section from being opened and returns it as a
 * sentence, or nothing when all checks pass. The checks run in order of dependence: the
 * connections file, its section and keys, then the driver that the section names and that driver's
 * own keys. Both files are read afresh on each call, so an edit shows at the next one.
 */
#include "section_problem.h"

#include "config_paths.h"
#include "ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vondal::db {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(configuration)
};

// A missing key and a value of nothing but spaces count alike.
bool blank(const std::optional<QByteArray> &value)
{
    return value.value_or(QByteArray()).trimmed().isEmpty();
}

} // namespace

std::optional<QString> connectionsFileProblem()
{
    const QString connections = QDir::toNativeSeparators(connectionsFilePath());
    if (!QFileInfo(connections).isFile())
        return Text::tr("找不到連線設定檔 %1..!").arg(connections);
    // The packaged file is root's alone: say so, rather than that it lacks the section.
    if (QFile readable(connections); !readable.open(QIODevice::ReadOnly))
        return Text::tr("無法讀取連線設定檔 %1：%2..!").arg(connections, readable.errorString());
    return std::nullopt;
}

std::optional<QString> sectionProblem(const QString &section)
{
    if (std::optional<QString> problem = connectionsFileProblem())
        return problem;
    const QString connections = QDir::toNativeSeparators(connectionsFilePath());
    const IniFile file = IniFile::load(connections);
    const QByteArray name = section.toLocal8Bit();
    if (!file.hasSection(name))
        return Text::tr("連線設定檔 %1 中沒有 [%2] 這一節..!").arg(connections, section);
    for (const char *key : {"DriverName", "Database"})
        if (blank(file.value(name, key)))
            return Text::tr("連線設定檔 %1 的 [%2] 缺少 %3..!").arg(connections, section, QLatin1String(key));
    const QString drivers = QDir::toNativeSeparators(driversFilePath());
    // The loop above has already returned for a missing or blank DriverName, so there is a value
    // to dereference. It is trimmed because it now serves as a section name in the drivers file,
    // where stray spaces would be part of the name.
    const QByteArray driver = file.value(name, "DriverName")->trimmed();
    const IniFile driverFile = IniFile::load(drivers);
    if (!driverFile.hasSection(driver))
        return Text::tr("驅動程式設定檔 %1 中沒有 [%2] 這一節（連線設定檔 %3 的 [%4] 用到它）..!")
            .arg(drivers, QString::fromLocal8Bit(driver), connections, section);
    for (const char *key : {"LibraryName", "VendorLib"})
        if (blank(driverFile.value(driver, key)))
            return Text::tr("驅動程式設定檔 %1 的 [%2] 缺少 %3..!")
                .arg(drivers, QString::fromLocal8Bit(driver), QLatin1String(key));
    return std::nullopt;
}

} // namespace vondal::db
