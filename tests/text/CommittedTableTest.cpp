/*
 * Holds the table in the source tree's assets to what the code asks of it, where other tests make
 * up tables of their own. The fixture makes that directory the current resource source and loads
 * the table, so each of its tests starts from loaded texts. These tests then compare the table's
 * languages, keys and placeholders with what the code expects, directly or through lookups in each
 * language. The last test needs no table and checks the share text built from the application
 * identifier.
 */
#include "TextFixture.h"

#include "backends/headless/DirectoryResourceFiles.h"
#include "engine/base/Utf8.h"
#include "text/InternationalizationDefine.h"
#include "text/LocalizationKeys.h"

#include <set>

using namespace pv;

namespace {

// The placeholders a text uses, so both languages can be held to the same arguments.
std::multiset<std::string> Placeholders(const std::string& text) {
    // A multiset ignores order but counts repeats: "{0} of {1}" matches "{1}/{0}", while "{0}{0}"
    // does not match "{0}".
    std::multiset<std::string> found;
    // The search resumes one character after the last opening brace, so "{{0}}" yields both "{{0}"
    // and "{0}".
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        found.insert(text.substr(open, close - open + 1));
    }
    return found;
}

// The range is the main block of Chinese ideographs; full-width punctuation alone does not count.
bool HasHanCharacter(const std::string& text) {
    for (char32_t cp : utf8::Decode(text))
        if (cp >= 0x4E00 && cp <= 0x9FFF) return true;
    return false;
}

class CommittedTable : public test::TextFixture {
protected:
    CommittedTable() {
        Resources::SetCurrent(&assets);
        Localization().LoadTable();
    }
    // Declared before assets, which is constructed from it; both exist by the time the constructor
    // body loads the table.
    DirectoryResourceFiles assetFiles{std::string(PV_SOURCE_DIR) + "/assets"};
    Resources assets{assetFiles};
};

TEST_F(CommittedTable, LoadsCleanWithEnglishThenChinese) {
    ASSERT_TRUE(Localization().IsLoaded());
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(Localization().Table().Languages(), (std::vector<std::string>{"English", "Chinese"}));
}

TEST_F(CommittedTable, HoldsExactlyTheGamesKeysEachInBothLanguages) {
    const auto& entries = Localization().Table().Entries();
    std::set<std::string> expected(LocalizationKeys::All.begin(), LocalizationKeys::All.end());
    // The header row is an entry too, under "ID". Its texts are column names, so the loop below
    // records the key but skips the language checks.
    expected.insert("ID");
    std::set<std::string> present;
    for (const auto& [key, texts] : entries) {
        present.insert(key);
        if (key == "ID") continue;
        // Must stop the test here, since both texts are indexed below: 0 is English, 1 is Chinese.
        ASSERT_EQ(texts.size(), 2u) << key;
        EXPECT_EQ(Placeholders(texts[0]), Placeholders(texts[1])) << key;
        EXPECT_FALSE(HasHanCharacter(texts[0])) << key << ": " << texts[0];
        EXPECT_TRUE(HasHanCharacter(texts[1])) << key << ": " << texts[1];
    }
    // Comparing whole sets catches a key the table lacks as well as one the code does not list.
    EXPECT_EQ(present, expected);
}

TEST_F(CommittedTable, CodeKeysAndCaptionsReadInBothLanguages) {
    struct Case {
        const char* key;
        bool takesOneArgument;
    };
    const Case cases[] = {
        {"TEXT_NO_18", false},
        {"TEXT_NO_21", false},
        {"TEXT_NO_23", false},
        {"TEXT_NO_39", false},
        {LocalizationKeys::LevelTitle, true},
        {LocalizationKeys::NextLevel, true},
        {LocalizationKeys::BalanceRedeem, true},
    };
    for (const char* language : {"English", "Chinese"}) {
        Localization().SetLanguage(language);
        for (const auto& c : cases) {
            const auto text = Localization().GetValue(c.key);
            ASSERT_TRUE(text) << c.key << " in " << language;
            EXPECT_EQ(Placeholders(*text),
                      (c.takesOneArgument ? std::multiset<std::string>{"{0}"} : std::multiset<std::string>{}))
                << c.key << " in " << language;
        }
    }
}

TEST(InternationalizationDefine, ShareTextLeadsToThisApplicationsStorePage) {
    InternationalizationDefine::SetApplicationIdentifier("com.plumvale.puzzle");
    EXPECT_EQ(InternationalizationDefine::PlayStore(),
              "https://play.google.com/store/apps/details?id=com.plumvale.puzzle");
    EXPECT_EQ(
        InternationalizationDefine::ShareApp(),
        "Plumvale is so amazing! Try it: https://play.google.com/store/apps/details?id=com.plumvale.puzzle");
    // Something that would change the address is refused; so is nothing at all.
    InternationalizationDefine::SetApplicationIdentifier("evil&id=x");
    InternationalizationDefine::SetApplicationIdentifier("");
    EXPECT_EQ(InternationalizationDefine::ApplicationIdentifier(), "com.plumvale.puzzle");
    // The identifier outlives the test, so the default is put back for whatever runs next in this
    // process.
    InternationalizationDefine::SetApplicationIdentifier(
        InternationalizationDefine::kDefaultApplicationIdentifier);
}

} // namespace
