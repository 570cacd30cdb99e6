// The autoplayer's reading of the driver's dump: a good dump gives the board layer by layer and
// the buttons to press; a dump that does not look like one is refused with the reason, never
// half read.

#include "autoplay/GameView.h"

#include <gtest/gtest.h>

#include <string>

namespace pv::autoplay {
namespace {

using nlohmann::json;

// Built afresh on each call, so a test can alter its copy without touching the others. The three
// tiles differ on purpose: one covered, one open, one still "Born", with an empty layer before the
// last. Its cover is the number 0, which the reader must accept as well as true and false.
json GoodDump() {
    return json::parse(R"({
        "scene": "Game", "state": "Start", "level": 4, "score": 930, "stars": 1,
        "board": [
            [{"x": 0.0, "y": 0.0, "value": 2, "cover": true, "state": "Active"},
             {"x": 1.0, "y": -0.5, "value": 1, "cover": false, "state": "Active"}],
            [],
            [{"x": 0.5, "y": 0.5, "value": 3, "cover": 0, "state": "Born"}]
        ],
        "tray": [5, 3, 1],
        "windows": [],
        "buttons": ["Game/BottomTools/BackPropBtn", "CompletePanel/Root/NextLevel", "NextLevelHint/Close"],
        "prefs": {"CurrentLevel": 4}
    })");
}

TEST(GameView, ReadsTheBoardLayerByLayerAndFindsButtonsByTheirEnd) {
    std::string error;
    const auto view = GameView::Read(GoodDump(), error);
    ASSERT_TRUE(view) << error;
    EXPECT_EQ(view->Scene, "Game");
    EXPECT_EQ(view->Level, 4);
    // The tiles come out as one flat list: layer 0 gives indices 0 and 1, layer 1 gives none,
    // layer 2 gives index 2. The assert stops the test before a short list is indexed.
    ASSERT_EQ(view->Tiles.size(), 3u);
    EXPECT_EQ(view->Tiles[1].Group, 0);
    EXPECT_FLOAT_EQ(view->Tiles[1].Y, -0.5f);
    EXPECT_EQ(view->Tiles[2].Group, 2) << "an empty layer still counts";
    EXPECT_FALSE(view->Tiles[0].Open()) << "covered";
    EXPECT_TRUE(view->Tiles[1].Open());
    EXPECT_FALSE(view->Tiles[2].Open()) << "still flying in";
    EXPECT_EQ(view->Tray, (std::vector<std::int32_t>{5, 3, 1}));
    EXPECT_FALSE(view->Dealt()) << "a tile is still being born";
    EXPECT_FALSE(view->Over());
    // The match gives back the full path. "NextLevelHint/Close" holds the same word but does not
    // end in it.
    EXPECT_EQ(view->ButtonEndingIn("NextLevel"), "CompletePanel/Root/NextLevel");
    EXPECT_FALSE(view->ButtonEndingIn("Retry"));

    // The same through the protocol's line, once the last tile has landed.
    json dealt = GoodDump();
    // This was the one tile not yet "Active". The first tile stays covered, so a cover does not
    // keep the board from counting as dealt.
    dealt["board"][2][0]["state"] = "Active";
    const auto parsed = GameView::Parse(dealt.dump(), error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_TRUE(parsed->Dealt());
}

TEST(GameView, RefusesWhatIsNotADumpAndSaysWhy) {
    struct Case {
        const char* what;
        std::string line;
        const char* reason;
    };
    // The pointer walks keys and zero-based indices: "/board/0/1/value" is the value of the second
    // tile in layer 0. Passing nullptr leaves the key in place with a JSON null.
    auto with = [](const char* pointer, json value) {
        json dump = GoodDump();
        dump[json::json_pointer(pointer)] = std::move(value);
        return dump.dump();
    };
    auto without = [](const char* key) {
        json dump = GoodDump();
        dump.erase(key);
        return dump.dump();
    };
    // Each line has one fault, so the reason can be tied to it. The game's refusal is not JSON
    // either, yet its own words must be quoted. 1e300 is valid JSON and fits a double, but lies
    // far beyond a float's range of about 3.4e38.
    const Case cases[] = {
        {"the game's refusal", "error: no node 'Dump'", "the game answered 'error: no node 'Dump''"},
        {"not JSON", "ok", "not JSON"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"no scene", without("scene"), "'scene'"},
        {"no level", without("level"), "'level'"},
        {"a board that is no list", with("/board", "full"), "'board'"},
        {"a layer that is no list", with("/board/1", 3), "layer 1"},
        {"a tile without a value", with("/board/0/1/value", nullptr), "layer 0 has no value"},
        {"a tile of value 0", with("/board/2/0/value", 0), "layer 2 has no value"},
        {"a tile off the map", with("/board/0/0/x", 1e300), "no position"},
        {"a tile without cover", with("/board/0/0/cover", "yes"), "no cover"},
        {"a tile without state", with("/board/0/0/state", 1), "no state"},
        {"a tray with a word", with("/tray/1", "three"), "'tray'"},
        {"no buttons", without("buttons"), "'buttons' is not a list"},
        {"a window that is no path", with("/windows", json::array({7})), "'windows'"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the search below.
        std::string error;
        EXPECT_FALSE(GameView::Parse(c.line, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
} // namespace pv::autoplay
