#include "stored_skin.h"

#include <QFile>

// The skin resource lives in a static library; make sure the linker keeps it.
static void initSkinResource()
{
    Q_INIT_RESOURCE(resources);
}

namespace vondal::app {

StoredSkin::StoredSkin(QObject *parent) : QObject(parent)
{
    initSkinResource();
    QFile file(QStringLiteral(":/skin/skin.ini"));
    if (file.open(QIODevice::ReadOnly))
        text_ = file.readAll();
}

} // namespace vondal::app
