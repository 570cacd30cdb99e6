#include "ShellFixture.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/PointerRouter.h"

namespace pv::test {
namespace {

using GameSceneManagerTest = ShellTest;

// Starts an animation on its first frame, as the game screen does with its bars.
struct Opener : Component {
    bool* finished = nullptr;
    void Start() override {
        Tweens::Scale(GetNode(), 2.0f, 0.2f)->OnComplete([f = finished] { *f = true; });
    }
};

TEST_F(GameSceneManagerTest, RequestsDuringALoadAndItsSettleTimeAreDropped) {
    StartGame();
    int callbacks = 0;
    Scenes().LoadScene(GameSceneManager::GameScene, [&] { ++callbacks; });
    EXPECT_TRUE(Scenes().IsLoadScene);
    EXPECT_EQ(Scenes().GetCurrentSceneName(), GameSceneManager::GameScene);
    // A different scene while the first request has not switched yet: dropped, not queued.
    Scenes().LoadScene(GameSceneManager::HomeScene, [&] { callbacks += 100; });
    EXPECT_EQ(Scenes().GetCurrentSceneName(), GameSceneManager::GameScene);

    Frame();
    Frame();
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(Scenes().IsLoadScene);

    RunFor(0.4); // still settling
    Scenes().LoadScene(GameSceneManager::HomeScene, nullptr);
    RunFor(0.2);
    EXPECT_FALSE(Scenes().IsLoadScene);
    EXPECT_EQ(Scenes().GetCurrentSceneName(), GameSceneManager::GameScene);
    EXPECT_EQ(engine->Scenes().ActiveScene().Name(), GameSceneManager::GameScene);

    // The scene that is already current: ignored even when idle.
    Scenes().LoadScene(GameSceneManager::GameScene, [&] { callbacks += 100; });
    EXPECT_FALSE(Scenes().IsLoadScene);
    RunFor(0.1);
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(callbacks, 1);

    // Idle again, another scene goes through.
    Scenes().LoadScene(GameSceneManager::HomeScene, nullptr);
    RunFor(0.1);
    EXPECT_EQ(engine->Scenes().ActiveScene().Name(), GameSceneManager::HomeScene);
}

TEST_F(GameSceneManagerTest, AnUnknownSceneIsRefusedAndLeavesTheManagerIdle) {
    StartGame();
    Scenes().LoadScene("Nowhere", nullptr);
    EXPECT_FALSE(Scenes().IsLoadScene);
    EXPECT_EQ(Scenes().GetCurrentSceneName(), "");
    EXPECT_EQ(CountLines("Nowhere"), 1);
    Scenes().LoadScene(GameSceneManager::GameScene, nullptr);
    RunFor(0.1);
    EXPECT_EQ(gameLoads, 1);
}

TEST_F(GameSceneManagerTest, ASwitchClearsWindowsAndOldAnimationsButNotTheNewScenes) {
    AddWindow("Prefabs/OpenPanel", WindowEscapeType::Close);
    StartGame();
    bool keptFinished = false, newFinished = false;
    UIManager::Instance().ShowUI("Prefabs/OpenPanel");
    Node* kept = Node::Create("KeptThing");
    kept->DontDestroyOnLoad();
    Tweens::Scale(kept, 3.0f, 1.0f)->OnComplete([&] { keptFinished = true; });
    gameBuilder = [&](Scene&) { Node::Create("Bars")->AddComponent<Opener>()->finished = &newFinished; };
    Screen::SetSize({540, 960}, {1080, 1920});

    Scenes().LoadScene(GameSceneManager::GameScene, [&] {
        // The windows are already gone when the caller hears of the new scene.
        EXPECT_EQ(UIManager::Instance().GetLastOpenUI(), nullptr);
    });
    RunFor(1.5);
    EXPECT_EQ(UIManager::Instance().GetUI("Prefabs/OpenPanel"), nullptr);
    // Stopped where it was, without its completion.
    EXPECT_FALSE(keptFinished);
    EXPECT_LT(kept->localScale.x, 1.5f);
    EXPECT_TRUE(newFinished);
    // A fiftieth of the screen's height, in the window points touches arrive in.
    EXPECT_EQ(engine->Pointer().DragThreshold(), 19.0f);
}

} // namespace
} // namespace pv::test
