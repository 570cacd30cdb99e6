/*
 * Drives a text field with a scripted finger and the shared keyboard, then checks its value, the
 * label that shows it and what the listeners heard. A tap gives the field focus, typed text goes
 * to it while it has focus, and a frame is ticked before the results are read.
 */
#include "UiTestKit.h"

#include "backends/headless/ScriptedPointer.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

using namespace pv;
using namespace pv::test;

namespace {

class InputFieldTest : public UiTest {
protected:
    // The field's Image makes its node a ray cast target, so taps can hit it. The field covers y
    // -50 to 50 and "elsewhere" y 400 to 600, so the two never overlap.
    InputFieldTest() {
        Node* node = Box("field", {0, 0}, {600, 100});
        node->AddComponent<Image>();
        field = node->AddComponent<InputField>();
        label = Box("label", {0, 0}, {600, 100}, node)->AddComponent<Text>();
        label->SetFont(MakeFont());
        hint = Box("hint", {0, 0}, {600, 100}, node);
        field->SetTextComponent(label);
        field->SetPlaceholder(hint);
        field->onValueChanged.AddListener([this](const std::string& v) { changes.push_back(v); });
        field->onEndEdit.AddListener([this](const std::string& v) { ends.push_back(v); });
        Box("elsewhere", {0, 500}, {200, 200})->AddComponent<Image>();
    }
    ~InputFieldTest() override {
        // The engine goes after these members; its tear-down must not call into them.
        field->onValueChanged.RemoveAllListeners();
        field->onEndEdit.RemoveAllListeners();
        TextInput::Shared().Blur(field);
    }
    void Frame() { engine.Tick(1.0f / 60); }

    InputField* field = nullptr;
    Text* label = nullptr;
    Node* hint = nullptr;
    std::vector<std::string> changes, ends;
    ScriptedPointer finger{engine};
    TextInput& keys = TextInput::Shared();
};

} // namespace

TEST_F(InputFieldTest, TypingEditsTheValueUntilEnter) {
    keys.Type("lost"); // nothing has focus yet: dropped
    finger.Tap({0, 0});
    ASSERT_TRUE(field->IsFocused());
    EXPECT_TRUE(keys.Active());
    keys.Type("Ab");
    keys.Type("\xE4\xB8\xAD\n"); // a Chinese character; the line feed is dropped
    Frame();
    EXPECT_EQ(field->GetText(), "Ab\xE4\xB8\xAD");
    EXPECT_EQ(label->GetText(), "Ab\xE4\xB8\xAD");
    EXPECT_FALSE(hint->ActiveSelf());
    keys.Backspace(); // a whole character, not a byte
    Frame();
    EXPECT_EQ(field->GetText(), "Ab");
    // Enter ends the edit at once: "after" is dropped although no frame lies between, and the end
    // is reported once, without a further change.
    keys.Enter();
    keys.Type("after");
    Frame();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(keys.Active());
    EXPECT_EQ(field->GetText(), "Ab");
    EXPECT_EQ(changes, (std::vector<std::string>{"Ab", "Ab\xE4\xB8\xAD", "Ab"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"Ab"}));
}

TEST_F(InputFieldTest, CharacterLimitCountsCharacters) {
    // The Chinese character takes three bytes, so a limit counted in bytes would leave no room for
    // "ab".
    field->SetCharacterLimit(3);
    field->SetText("\xE4\xB8\xAD"
                   "abcd");
    EXPECT_EQ(field->GetText(), "\xE4\xB8\xAD"
                                "ab");
    finger.Tap({0, 0});
    keys.Type("z");
    Frame();
    EXPECT_EQ(field->GetText(), "\xE4\xB8\xAD"
                                "ab");
    keys.Backspace();
    // Backspace leaves two characters, so "y" reaches the limit and "z" is dropped.
    keys.Type("yz");
    Frame();
    EXPECT_EQ(field->GetText(), "\xE4\xB8\xAD"
                                "ay");
    field->SetText("\xFF\xFE"); // malformed bytes never reach the value as they are
    // Each malformed byte becomes one U+FFFD, which is three bytes in UTF-8.
    EXPECT_EQ(field->GetText(), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(InputFieldTest, APressElsewhereOrAnotherFieldEndsTheEdit) {
    finger.Tap({0, 0});
    finger.Tap({0, 0}); // tapping the field itself keeps it
    EXPECT_TRUE(field->IsFocused());
    finger.Press({0, 500});
    Frame();
    finger.Release();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ends.size(), 1u);
    finger.Tap({0, 0});
    // The keyboard's own address serves as the other owner. The destructor blurs only the field,
    // so this focus has to be given back below.
    keys.Focus(&keys); // someone else takes the keyboard
    Frame();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ends.size(), 2u);
    keys.Blur(&keys);
}
