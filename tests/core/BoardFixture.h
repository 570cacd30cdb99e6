#pragma once
// A game scene with the board, the tray and the level controller on a headless engine, played
// with a scripted finger. Shared by the board and tray tests and the scenario tests.

#include "audio/AudioModule.h"
#include "backends/headless/ScriptedPointer.h"
#include "core/Card.h"
#include "core/CardController.h"
#include "core/CardGroup.h"
#include "core/CardTemplates.h"
#include "core/GameController.h"
#include "core/GameLevel.h"
#include "core/LevelHistoryData.h"
#include "core/MergeController.h"
#include "economy/PlayerDataModule.h"
#include "engine/base/Random.h"
#include "engine/res/Templates.h"
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace pv::test {

// One layer of positions, in tile units.
using Layer = std::vector<std::vector<float>>;

inline GameLevel MakeLevel(std::vector<Layer> layers, int difficult = 3) {
    GameLevel level;
    level.id = 7;
    level.difficult = difficult;
    level.layers = std::move(layers);
    level.cardCount = static_cast<std::int32_t>(level.PositionCount());
    level.starScore = {1000, 2000, 3000, 4000};
    return level;
}

// A snapshot that puts exactly these tiles on the board (values given) and in the tray.
inline LevelHistoryData MakeSnapshot(const std::vector<std::vector<CardData>>& groups,
                                     std::vector<std::int32_t> tray) {
    LevelHistoryData data;
    data.CardGroupList = groups;
    data.MergeCardValueList = std::move(tray);
    data.Level = 7;
    return data;
}

class BoardScene {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit BoardScene(std::uint64_t seed = 20261223) {
        Templates::SetCurrent(&templates);
        CardTemplates::Register(templates);
        Random::Shared().Seed(seed);
        AudioModule::Instance().ClearRecentEffects();
        // Made before the play: its first use reports, once, that no level database is set up.
        PlayerDataModule::Instance();
        Node* root = Node::Create("Game");
        game = root->AddComponent<GameController>();
        // The controller without its screen: the board and the tray report to it, but it never
        // starts a screen of its own (and so never loads a level behind the test's back).
        game->SetEnabled(false);
        Node* boardNode = Node::Create("Board", root);
        board = boardNode->AddComponent<CardController>();
        Node* trayNode = Node::Create("Tray", root);
        trayNode->anchoredPosition = {0, -800};
        tray = trayNode->AddComponent<MergeController>();
        tray->OnStart();
        board->OnStart();
        engine.Tick(kFrame);
    }
    ~BoardScene() { Templates::SetCurrent(nullptr); }
    BoardScene(const BoardScene&) = delete;
    BoardScene& operator=(const BoardScene&) = delete;

    void Load(const GameLevel& level) {
        board->OnLoad(level);
        tray->OnLoad(level);
    }
    // Board and tray from a snapshot, then the fly-in played out.
    void Recover(const LevelHistoryData& data, const GameLevel& level) {
        board->OnRecover(data, level);
        tray->OnRecover(data, level);
        RunFor(1.5);
    }
    // A board with tiles on exactly these places, showing 1, 2, 3, ... in place order (no two
    // alike, so nothing merges), landed and settled; the tray starts empty.
    void Place(const std::vector<Layer>& layers) {
        std::vector<std::vector<CardData>> groups;
        std::int32_t value = 1;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            groups.emplace_back();
            for (const auto& p : layers[i])
                groups.back().emplace_back(p[0], p[1], static_cast<std::int32_t>(i), false, value++);
        }
        Recover(MakeSnapshot(groups, {}), MakeLevel(layers));
    }
    void RunFor(double seconds) { engine.RunFor(seconds, kFrame); }

    Card* TileAt(int layer, float x, float y) const {
        CardGroup* group = board->GetCardGroup(layer);
        return group ? group->GetCard(FloatVec2(x, y)) : nullptr;
    }
    std::vector<Card*> BoardTiles() const {
        std::vector<Card*> tiles;
        for (const auto& ref : board->CardGroupList)
            if (CardGroup* group = ref.Get())
                for (const auto& card : group->GetCardList())
                    if (Card* c = card.Get()) tiles.push_back(c);
        return tiles;
    }
    std::vector<std::int32_t> TrayValues() const {
        std::vector<std::int32_t> values;
        for (const auto& ref : tray->CardList)
            if (Card* c = ref.Get()) values.push_back(c->Value);
        return values;
    }
    bool InTray(const Card* card) const {
        return std::any_of(tray->CardList.begin(), tray->CardList.end(),
                           [card](const ComponentRef<Card>& ref) { return ref.Get() == card; });
    }
    static pv::Vec2 Where(const Card* card) { return card->GetNode()->WorldPosition().XY(); }
    // A tap on the tile's centre; the frames of the tap run.
    void Tap(const Card* card) { finger.Tap(Where(card)); }

    // Runs frames, calling `each` after every one, for `seconds`.
    void Watch(double seconds, const std::function<void()>& each) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) {
            engine.Tick(kFrame);
            each();
        }
    }

    Templates templates;
    Engine engine;
    ScriptedPointer finger{engine};
    GameController* game = nullptr;
    CardController* board = nullptr;
    MergeController* tray = nullptr;
};

} // namespace pv::test
