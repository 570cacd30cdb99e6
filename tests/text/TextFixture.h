#pragma once
// A fresh localization service over an in-memory preference store, with every log line captured
// and a resource set that holds whatever table text a test gives it.

#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/res/Resources.h"
#include "support/MemoryResourceFiles.h"
#include "text/LocalizationManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pv::test {

class TextFixture : public ::testing::Test {
protected:
    TextFixture() {
        Log::SetSink([this](LogLevel level, std::string_view line) {
            lines.emplace_back(line);
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
        PlayerPrefsUtil::SetStore(&store);
        Resources::SetCurrent(&resources);
    }
    ~TextFixture() override {
        if (LocalizationManager::CheckInstance()) LocalizationManager::Instance().Destroy();
        Resources::SetCurrent(nullptr);
        PlayerPrefsUtil::SetStore(nullptr);
        Log::SetSink({});
    }

    void GiveTable(std::string text) { files.files["Localization/Localization.txt"] = std::move(text); }
    static LocalizationManager& Localization() { return LocalizationManager::Instance(); }

    int CountLines(std::string_view needle) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(needle) != std::string::npos;
        return n;
    }

    std::vector<std::string> lines;
    std::vector<std::string> errors;
    MemoryPreferenceStore store;
    MemoryResourceFiles files;
    Resources resources{files};
};

// English and Chinese, one key with a single language, one with a dropped empty field.
inline constexpr const char* kTwoLanguages = "ID|English|Chinese\r\n"
                                             "TEXT_NO_1|Level {0}|第{0}关\r\n"
                                             "\r\n"
                                             "ONLY_EN|Only English\r\n"
                                             "GAP|A||B\r\n";

} // namespace pv::test
