/*
 * Shows errors in a skinned dialog, with or without a window to own it.
 */
#include "error_box.h"

#include "application_title.h"
#include "skin_data.h"
#include "skin_message.h"
#include "stored_skin.h"

namespace vondal::app {

void showErrorBox(const SkinData &skin, QWidget *owner, const QString &message)
{
    SkinMessageDialog dialog(skin, applicationTitle(), withClosingPeriod(message), MessageDlgType::Error, owner);
    dialog.setObjectName(QStringLiteral("ErrorBox"));
    execMessageDialog(dialog, owner);
}

void showStartupError(const QString &message)
{
    // Declared before the SkinData built from it, so it is also destroyed after it.
    const StoredSkin stored;
    const SkinData skin(stored);
    showErrorBox(skin, nullptr, message);
}

} // namespace vondal::app
