/*
 * Level text comes from LevelJson, for a test to place among its level files, while Snapshot fills
 * a saved game in memory. Both number layers from 0 by their position in the list.
 */
#pragma once
// Small level files and snapshots for the level session tests.

#include "core/CardData.h"
#include "core/LevelHistoryData.h"

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pv::test {

// A layer: its positions in tile units.
using Places = std::vector<std::vector<float>>;

// The cardCount is counted from the places, so it always agrees with the layers. Each place needs
// at least two numbers; a third, the fixed value, is not written.
inline std::string LevelJson(int id, int difficult, const std::vector<Places>& layers,
                             const std::vector<int>& stars = {1000, 2000, 3000, 4000}) {
    std::string layerText;
    std::size_t count = 0;
    for (const auto& layer : layers) {
        std::string places;
        for (const auto& p : layer) {
            places += fmt::format("{}[{}, {}]", places.empty() ? "" : ", ", p[0], p[1]);
            ++count;
        }
        layerText += fmt::format("{}[{}]", layerText.empty() ? "" : ", ", places);
    }
    std::string starText;
    for (int s : stars)
        starText += fmt::format("{}{}", starText.empty() ? "" : ", ", s);
    // Doubled braces come out as single literal ones.
    return fmt::format(R"({{"id": {}, "difficult": {}, "cardCount": {}, "starScore": [{}], "layers": [{}]}})",
                       id, difficult, count, starText, layerText);
}

// Forty places in two layers, a pool for 4 to 7 values exists for it.
inline std::vector<Places> FortyPlaces() {
    // 5 x 4 low places and 4 x 5 high ones, shifted half a tile both ways: the high tile at (-1.5,
    // -1) is centred where the low ones at x -2 and -1, y -1.5 and -0.5 meet.
    Places low;
    Places high;
    for (float x : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f})
        for (float y : {-1.5f, -0.5f, 0.5f, 1.5f})
            low.push_back({x, y});
    for (float x : {-1.5f, -0.5f, 0.5f, 1.5f})
        for (float y : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f})
            high.push_back({x, y});
    return {low, high};
}

// One tile of a snapshot.
struct Tile {
    int layer;
    float x;
    float y;
    std::int32_t value;
};

// Groups are sized first, so a layer without tiles still gets an empty one. Each tile's layer must
// be from 0 to layers - 1, as it indexes the list unchecked.
inline LevelHistoryData Snapshot(int level, int layers, const std::vector<Tile>& tiles,
                                 std::vector<std::int32_t> tray, std::int32_t score = 0) {
    LevelHistoryData data;
    data.Level = level;
    data.Score = score;
    data.CardGroupList.resize(static_cast<std::size_t>(layers));
    for (const Tile& t : tiles)
        data.CardGroupList[static_cast<std::size_t>(t.layer)].emplace_back(t.x, t.y, t.layer, false, t.value);
    data.MergeCardValueList = std::move(tray);
    return data;
}

} // namespace pv::test
