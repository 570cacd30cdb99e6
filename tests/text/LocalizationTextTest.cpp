/*
 * Checks how a label component turns its key and arguments into the caption of the Text element on
 * the same node. Label() builds such a node, Frame() ticks the engine once, and the tests compare
 * the caption around those steps. A caption is looked up on the label's first frame and on
 * SetKey(); a change of language alone leaves it as it is.
 */
#include "TextFixture.h"

#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "text/LocalizationText.h"

using namespace pv;

namespace {

class LocalizationTextTest : public test::TextFixture {
protected:
    LocalizationTextTest() {
        // TWO swaps its placeholders in Chinese, so arguments must be matched by number and not by
        // position. ONLY_EN has no second text and stands for a missing translation.
        GiveTable("ID|English|Chinese\n"
                  "TITLE|Level {0}|第{0}关\n"
                  "NEXT|Play Level {0}|开始第{0}关\n"
                  "REDEEM|Reach {0} to cash out!|余额达到{0}即可提现！\n"
                  "PLAIN|Shop|商店\n"
                  "ONLY_EN|Only English\n"
                  "TWO|{0} of {1}|{1}中的{0}\n");
        Localization().SetLanguage("English");
    }

    // A text element with the template's own text and a localized label on it, not started yet.
    LocalizationText* Label(const std::string& key, const std::string& templateText = "template") {
        Node* node = Node::Create("Label");
        // Each call points `text` at the newest element, so a test that makes several labels
        // checks the last one.
        text = node->AddComponent<Text>();
        text->SetText(templateText);
        auto* label = node->AddComponent<LocalizationText>();
        label->KeyString = key;
        return label;
    }
    void Frame() { engine.Tick(1.0f / 60); }

    Engine engine;
    Text* text = nullptr;
};

TEST_F(LocalizationTextTest, FirstFrameShowsTheKeysText) {
    Label("PLAIN");
    EXPECT_EQ(text->GetText(), "template");
    Frame();
    EXPECT_EQ(text->GetText(), "Shop");
}

TEST_F(LocalizationTextTest, CaptionsFillTheirPlaceholdersInEitherLanguage) {
    struct Case {
        const char* key;
        std::vector<FormatArg> args;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {"TITLE", {12}, "Level 12", "第12关"},
        {"NEXT", {std::int64_t{4}}, "Play Level 4", "开始第4关"},
        {"REDEEM",
         {"<color=#FEC536>$100</color>"},
         "Reach <color=#FEC536>$100</color> to cash out!",
         "余额达到<color=#FEC536>$100</color>即可提现！"},
        {"TWO", {1, 3}, "1 of 3", "3中的1"},
    };
    for (const auto& c : cases) {
        // The previous pass ended in Chinese, so English has to be selected again before SetKey().
        Localization().SetLanguage("English");
        auto* label = Label(c.key);
        label->SetKey(c.args);
        EXPECT_EQ(text->GetText(), c.english) << c.key;
        // The first frame and later SetKey() calls keep using the stored arguments.
        Localization().SetLanguage("Chinese");
        Frame();
        EXPECT_EQ(text->GetText(), c.chinese) << c.key;
    }
}

TEST_F(LocalizationTextTest, EmptyKeyLeavesTheTextAloneButKeepsTheArguments) {
    auto* label = Label("", "template");
    label->SetKey({5});
    Frame();
    EXPECT_EQ(text->GetText(), "template");
    ASSERT_TRUE(label->FormatArgs);
    ASSERT_EQ(label->FormatArgs->size(), 1u);
    EXPECT_EQ((*label->FormatArgs)[0].Text(), "5");

    label->KeyString = "TITLE";
    // Called without arguments, SetKey() uses the stored 5 instead of clearing it.
    label->SetKey();
    EXPECT_EQ(text->GetText(), "Level 5");
}

TEST_F(LocalizationTextTest, SelectingALanguageChangesShownTextsOnlyWhenTheirKeyIsSetAgain) {
    auto* label = Label("PLAIN");
    Frame();
    Localization().SetLanguage("Chinese");
    // The label has already had its first frame, so this one does not look the key up again.
    Frame();
    EXPECT_EQ(text->GetText(), "Shop");
    label->SetKey();
    EXPECT_EQ(text->GetText(), "商店");
}

TEST_F(LocalizationTextTest, MissingTranslationKeepsWhatTheLabelShows) {
    auto* label = Label("ONLY_EN");
    Frame();
    EXPECT_EQ(text->GetText(), "Only English");
    Localization().SetLanguage("Chinese");
    label->SetKey();
    // A failed lookup neither blanks the caption nor shows the key; the English text stays and the
    // log names the key.
    EXPECT_EQ(text->GetText(), "Only English");
    EXPECT_EQ(CountLines("Which key = ONLY_EN this line have untranslated words???"), 1);
}

TEST_F(LocalizationTextTest, TooFewArgumentsLeaveThePlaceholderAndSaySo) {
    auto* label = Label("TWO");
    label->SetKey({7});
    // Argument 0 is filled in, while {1} has no argument and stays in the caption as written.
    EXPECT_EQ(text->GetText(), "7 of {1}");
    EXPECT_EQ(CountLines("TWO has a placeholder {1} but only 1 arguments"), 1);
}

TEST_F(LocalizationTextTest, LabelWithoutATextElementSaysSoAndDoesNothingElse) {
    Node* node = Node::Create("Bare");
    auto* label = node->AddComponent<LocalizationText>();
    label->KeyString = "PLAIN";
    Frame();
    EXPECT_EQ(CountLines("Bare has no text element to show PLAIN"), 1);
}

} // namespace
