/*
 * Reads section names from the connections file and words the reason when there are none.
 */
#include "sections.h"

#include "db/config_paths.h"
#include "db/ini_file.h"
#include "db/section_problem.h"

#include <QCoreApplication>
#include <QDir>

namespace vondal::cli {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

QStringList everySection()
{
    return db::IniFile::load(db::connectionsFilePath()).sectionNames();
}

QString noSectionText()
{
    // The file's own problem goes first; otherwise a file with a problem could be reported as
    // merely holding no connections.
    if (const std::optional<QString> problem = db::connectionsFileProblem())
        return *problem;
    return Text::tr("沒有可查看的資料庫：%1 中沒有任何連線設定..!")
        .arg(QDir::toNativeSeparators(db::connectionsFilePath()));
}

} // namespace vondal::cli
