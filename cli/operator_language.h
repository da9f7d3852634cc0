// The command line speaks Traditional Chinese, as the window does, or English when the locale
// asks for it. The window keeps its texts in every locale.
#pragma once

namespace vondal::cli {

// LANGUAGE, LC_ALL, LC_MESSAGES and LANG in that order: the first one set decides.
bool localeAsksForEnglish();
// Installs the English translation when the locale asks for it; needs the application object.
void useOperatorLanguage();

} // namespace vondal::cli
