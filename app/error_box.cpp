#include "error_box.h"

#include "application_title.h"
#include "skin_message.h"

namespace vondal::app {

void showErrorBox(const SkinData &skin, QWidget *owner, const QString &message)
{
    SkinMessageDialog dialog(skin, applicationTitle(), withClosingPeriod(message), MessageDlgType::Error, owner);
    dialog.setObjectName(QStringLiteral("ErrorBox"));
    execMessageDialog(dialog, owner);
}

} // namespace vondal::app
