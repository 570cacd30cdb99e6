// What the player is told about their saved data: a damaged file set aside once a run, and a save
// that fails once each time saving starts to fail, in the player's language, over a screen that stays.

#include "shell/SaveNotice.h"
#include "ShellFixture.h"
#include "engine/ui/Text.h"
#include "shell/MessagePanel.h"

#include <string>
#include <vector>

using namespace pv;

namespace {

class SaveNoticeTest : public test::ShellTest {
protected:
    SaveNoticeTest() {
        SaveNotice::Reset();
        files.files["Localization/Localization.txt"] = "ID|English|Chinese\n"
                                                       "TEXT_NO_65|Damaged, kept|已损坏\n"
                                                       "TEXT_NO_66|Cannot save|无法保存\n";
    }
    ~SaveNoticeTest() override { SaveNotice::Reset(); }

    // The texts of the toasts on screen now.
    std::vector<std::string> Shown() {
        std::vector<MessagePanel*> found;
        engine->Scenes().ActiveScene().Root().GetComponentsInChildren(found);
        engine->Scenes().PersistentRoot().GetComponentsInChildren(found);
        std::vector<std::string> texts;
        for (auto* toast : found)
            if (!toast->GetNode()->IsDestroying()) texts.push_back(toast->MessageText->GetText());
        return texts;
    }
};

using Texts = std::vector<std::string>;

TEST_F(SaveNoticeTest, ARepairBeforeTheGameRunsIsToldOnceTheTextsAreThere) {
    SaveNotice::DataRepaired(); // the stores open before any scene
    SaveNotice::DataRepaired();
    EXPECT_TRUE(Shown().empty());
    StartGame();
    for (int i = 0; i < 10 && Shown().empty(); ++i)
        Frame();
    EXPECT_EQ(Shown(), Texts{"Damaged, kept"});
    RunFor(5.0); // into the game; nothing more
    EXPECT_TRUE(Shown().empty());
    SaveNotice::DataRepaired();
    EXPECT_TRUE(Shown().empty()) << "once a run";
}

TEST_F(SaveNoticeTest, FailingSavesAreToldOnceUntilEverySaveWorksAgain) {
    StartGame();
    RunFor(5.0); // the game scene, settled
    using Store = SaveNotice::Store;
    SaveNotice::SavingFailed(Store::Preferences);
    EXPECT_EQ(Shown(), Texts{"Cannot save"});
    SaveNotice::SavingFailed(Store::Preferences);
    SaveNotice::SavingFailed(Store::LevelResults);
    SaveNotice::SavingWorks(Store::Preferences); // the level results still fail
    SaveNotice::SavingFailed(Store::Preferences);
    EXPECT_EQ(Shown().size(), 1u) << "one toast while saving fails";
    EXPECT_TRUE(SaveNotice::Failing());

    SaveNotice::SavingWorks(Store::LevelResults);
    SaveNotice::SavingWorks(Store::Preferences);
    EXPECT_FALSE(SaveNotice::Failing());
    RunFor(2.0);
    EXPECT_TRUE(Shown().empty());
    SaveNotice::SavingFailed(Store::LevelResults); // failing again later is news again
    EXPECT_EQ(Shown(), Texts{"Cannot save"});
}

} // namespace
