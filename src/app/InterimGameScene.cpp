/*
 * Builds one scene, a board and a tray under a fitted canvas, and deals a single level into it.
 * Build makes the nodes and starts both controllers straight away, while the level text is read
 * and parsed later, when the dealer component starts. The dealer then hands the same parsed level
 * to both controllers, so they work from identical data.
 */
#include "app/InterimGameScene.h"

#include "core/CardController.h"
#include "core/GameController.h"
#include "core/GameLevel.h"
#include "core/MergeController.h"
#include "engine/base/Log.h"
#include "engine/res/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "shell/GameSceneManager.h"

namespace pv {
namespace {

const Logger kLog{"InterimGameScene"};

constexpr const char* kFirstLevel = "Levels/Level0";
constexpr Vec2 kTrayPosition{0, -800};

// Deals the first level once the board and the tray have had their first frame.
class FirstLevelDealer : public Component {
public:
    FirstLevelDealer(CardController* board, MergeController* tray) : m_board(board), m_tray(tray) {}

    // Each failure returns before the first OnLoad, so the board and the tray either both get the
    // level or neither does.
    void Start() override {
        CardController* board = m_board.Get();
        MergeController* tray = m_tray.Get();
        if (!board || !tray) return;
        const auto text = Resources::Current().LoadText(kFirstLevel);
        if (!text) {
            kLog.Error("no level file '{}'; the board stays empty", kFirstLevel);
            return;
        }
        const GameLevelResult level = GameLevel::FromJson(*text);
        if (!level) {
            kLog.Error("level file '{}' is unusable ({}); the board stays empty", kFirstLevel, level.Error);
            return;
        }
        board->OnLoad(*level.Level);
        tray->OnLoad(*level.Level);
    }

private:
    ComponentRef<CardController> m_board;
    ComponentRef<MergeController> m_tray;
};

void Build(Scene&) {
    Node* root = Node::Create("Game");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetScaleMode(CanvasScaleMode::Fit);
    root->AddComponent<GameController>();
    auto* board = Node::Create("Board", root)->AddComponent<CardController>();
    Node* trayNode = Node::Create("Tray", root);
    trayNode->anchoredPosition = kTrayPosition;
    auto* tray = trayNode->AddComponent<MergeController>();
    // Both controllers are started before the dealer is even added, so no level can reach one that
    // has not had its OnStart.
    tray->OnStart();
    board->OnStart();
    root->AddComponent<FirstLevelDealer>(board, tray);
}

} // namespace

void RegisterInterimGameScene(SceneManager& scenes) {
    scenes.Register(GameSceneManager::GameScene, Build);
}

} // namespace pv
