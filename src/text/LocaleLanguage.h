#pragma once
// The system language on a desktop, named as the localization table's "ID" row names it. The
// table carries English and Chinese, so every other locale reads as English.
//
// Which variable counts follows POSIX for messages: LC_ALL, else LC_MESSAGES, else LANG; an unset or
// empty variable passes to the next.

#include <string>

namespace pv {

// "Chinese" for a locale whose language is zh ("zh_CN.UTF-8", "zh_TW", "zh"), else "English".
std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);
// The same from this process's environment; what the desktop composition root hands SetLanguage.
std::string LanguageFromEnvironment();

} // namespace pv
