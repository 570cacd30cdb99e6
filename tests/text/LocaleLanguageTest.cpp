/*
 * Checks how three locale settings, passed as arguments rather than read from the environment,
 * become one of two language names: Chinese for the "zh" locales, English for the rest.
 */
#include "text/LocaleLanguage.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

TEST(LocaleLanguage, MessagesLocaleNamesTheLanguage) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
    };
    const Case cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", "Chinese"},
        {nullptr, nullptr, "zh_TW", "Chinese"},
        {nullptr, nullptr, "zh", "Chinese"},
        {nullptr, nullptr, "en_US.UTF-8", "English"},
        {nullptr, nullptr, "fr_FR.UTF-8", "English"},
        {nullptr, nullptr, "C", "English"},
        {nullptr, nullptr, "z", "English"},
        {nullptr, nullptr, nullptr, "English"},
        // LC_ALL overrides everything, LC_MESSAGES overrides LANG; empty means unset.
        {"zh_CN.UTF-8", "en_GB", "en_US", "Chinese"},
        {"en_US.UTF-8", nullptr, "zh_CN.UTF-8", "English"},
        {nullptr, "zh_HK.UTF-8", "en_US.UTF-8", "Chinese"},
        {"", "", "zh_SG", "Chinese"},
        {"", "C", "zh_SG", "English"},
    };
    for (const auto& c : cases) {
        // The first setting that is neither null nor empty decides alone. In the last case LC_ALL
        // is empty, so "C" in LC_MESSAGES gives English and "zh_SG" in LANG is not consulted.
        EXPECT_EQ(LanguageFromLocale(c.lcAll, c.lcMessages, c.lang), c.language)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

} // namespace
