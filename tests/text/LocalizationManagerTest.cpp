/*
 * Follows a language choice from its name to a table column, into the preference store, and back
 * out through text lookups. Tests supply a small table through the fixture, then check the text
 * returned, the stored "language" number and the lines logged. The store supplies the column until
 * a language is selected; from then on the selection holds in memory. The last test drives the
 * same manager through a component in a running engine.
 */
#include "TextFixture.h"

#include "engine/scene/Engine.h"
#include "text/TestLocalization.h"

using namespace pv;
using pv::test::kTwoLanguages;

namespace {

class LocalizationManagerTest : public test::TextFixture {};

TEST_F(LocalizationManagerTest, DeviceLanguageChoosesItsColumnAndUnknownOnesFallBackToTheFirst) {
    GiveTable(kTwoLanguages);
    struct Case {
        const char* device;
        int column;
        const char* title;
        bool fallbackLine;
    };
    const Case cases[] = {
        {"Chinese", 1, "第{0}关", false},
        {"French", 0, "Level {0}", true},
        {"English", 0, "Level {0}", false},
        {"", 0, "Level {0}", true},
    };
    for (const auto& c : cases) {
        lines.clear();
        // A column no case expects, so a result of 0 proves that SetLanguage wrote it and not that
        // the value was left over.
        store.SetInt("language", 7);
        Localization().SetLanguage(c.device);
        EXPECT_EQ(store.GetInt("language", -1), c.column) << c.device;
        EXPECT_EQ(Localization().GetValue("TEXT_NO_1"), c.title) << c.device;
        const std::string fallback =
            std::string("there is no this language:") + c.device + " default : english";
        // English and an unknown language both end in column 0; only the logged line tells them
        // apart.
        EXPECT_EQ(CountLines(fallback), c.fallbackLine ? 1 : 0) << c.device;
    }
}

TEST_F(LocalizationManagerTest, KeyMissingInTheSelectedLanguageGivesNoneAndSaysSo) {
    GiveTable(kTwoLanguages);
    Localization().SetLanguage("Chinese");
    // A missing translation does not fall back to the English text, which the second half shows is
    // there.
    EXPECT_EQ(Localization().GetValue("ONLY_EN"), std::nullopt);
    EXPECT_EQ(CountLines("Which key = ONLY_EN this line have untranslated words???"), 1);

    Localization().SetLanguage("English");
    EXPECT_EQ(Localization().GetValue("ONLY_EN"), "Only English");
}

TEST_F(LocalizationManagerTest, EmptyFieldsDoNotHoldAColumnsPlace) {
    GiveTable(kTwoLanguages);
    Localization().SetLanguage("English");
    EXPECT_EQ(Localization().GetValue("GAP"), "A");
    Localization().SetLanguage("Chinese");
    // Columns are counted over the filled fields of the row, so "B" is the second text and answers
    // for column 1.
    EXPECT_EQ(Localization().GetValue("GAP"), "B");
}

TEST_F(LocalizationManagerTest, EmptyAndUnknownKeysGiveNone) {
    GiveTable(kTwoLanguages);
    EXPECT_EQ(Localization().GetValue(""), std::nullopt);
    EXPECT_EQ(Localization().GetValue("TEXT_NO_404"), std::nullopt);
    EXPECT_EQ(CountLines("TEXT_NO_404"), 1);
}

TEST_F(LocalizationManagerTest, LookupsReadTheStoredColumnUntilALanguageIsSelected) {
    GiveTable(kTwoLanguages);
    // Absent means the first column; a stored one is honoured; a damaged negative one reads as 0.
    EXPECT_EQ(Localization().GetValue("TEXT_NO_1"), "Level {0}");
    // Changed behind the manager's back: with nothing selected yet, the next lookup must read the
    // store again rather than reuse the column of the one before.
    store.SetInt("language", 1);
    EXPECT_EQ(Localization().GetValue("TEXT_NO_1"), "第{0}关");
    store.SetInt("language", -3);
    EXPECT_EQ(Localization().GetValue("TEXT_NO_1"), "Level {0}");
}

TEST_F(LocalizationManagerTest, SelectionHoldsForTheRunWhenTheStoreCannotKeepIt) {
    GiveTable(kTwoLanguages);
    store.SetFailWrites(true);
    Localization().SetLanguage("Chinese");
    // The store refused the write, so the column can only come from memory.
    EXPECT_EQ(Localization().GetValue("TEXT_NO_1"), "第{0}关");
    EXPECT_EQ(CountLines("for this run only"), 1);
}

TEST_F(LocalizationManagerTest, TableIsReadOncePerRun) {
    GiveTable(kTwoLanguages);
    Localization().LoadTable();
    // The replacement must go unnoticed: the second load keeps the table already read.
    GiveTable("ID|English\nTEXT_NO_1|Changed\n");
    Localization().LoadTable();
    EXPECT_EQ(Localization().GetValue("TEXT_NO_1"), "Level {0}");
}

TEST_F(LocalizationManagerTest, MissingTableCostsOneLineAndIsNotRetriedOnEveryLookup) {
    // No table was given, so loading fails on first need, and that failure must be remembered
    // through the five lookups below.
    Localization().SetLanguage("Chinese");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Localization().GetValue("TEXT_NO_1"), std::nullopt);
    EXPECT_EQ(CountLines("no table Localization/Localization"), 1);
    EXPECT_EQ(CountLines("no text resource"), 1) << "the resource is asked for once";
    // Without a table there is no Chinese column to match, so the first column is stored.
    EXPECT_EQ(store.GetInt("language", -1), 0);
}

TEST_F(LocalizationManagerTest, TestLocalizationStartsInChineseAndSwitchesByHand) {
    GiveTable(kTwoLanguages);
    Engine engine;
    auto* panel = Node::Create("TestLocalization")->AddComponent<TestLocalization>();
    // The component has made its choice by the end of this frame; with nothing stored, the index
    // would otherwise be 0.
    engine.Tick(1.0f / 60);
    EXPECT_EQ(Localization().LanguageIndex(), 1);
    panel->OnClickEnglishBtn();
    // Reads the store rather than the manager, which shows that a click also saves the choice.
    EXPECT_EQ(store.GetInt("language", -1), 0);
    panel->OnClickChineseBtn();
    EXPECT_EQ(store.GetInt("language", -1), 1);
}

} // namespace
