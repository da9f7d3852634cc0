/*
 * Holds a total that only grows, so two readings can be compared.
 */
#include "modal_count.h"

namespace vondal::app {
namespace {
int shown = 0;
}

int modalDialogsShown()
{
    return shown;
}
void noteModalDialogShown()
{
    ++shown;
}

} // namespace vondal::app
