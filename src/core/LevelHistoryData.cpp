/*
 * Turns an unfinished level's snapshot into JSON text and back, and judges whether a snapshot can
 * be played on. Reading goes from raw text through size and depth limits to the parser, then
 * checks the shape and copies each number through a range-checked reader. The first failure ends
 * the read with a reason, and the half-filled data is dropped. Reading does not judge the game
 * sense of the values, so a tile with Value 0 still reads; the validators catch that afterwards
 * and need to run before tiles are built.
 */
#include "core/LevelHistoryData.h"

#include "core/FloatVec2.h"
#include "core/GameLevel.h"
#include "engine/base/JsonDepth.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pv {
namespace {

using Json = nlohmann::ordered_json;

// The stored form is four brackets deep; anything much deeper is damage, refused before parsing.
constexpr int kMaxDepth = 8;

// The empty optional makes the result test false, so a caller sees the reason and no partly read
// data.
LevelHistoryResult Refuse(std::string error) {
    return {std::nullopt, std::move(error)};
}

// Accepts whole JSON numbers that fit 32 bits and leaves out untouched otherwise. Unsigned values
// are tested in their own type first, because 18446744073709551615 read as a signed 64-bit number
// would turn into -1 and pass the range test below.
bool ReadInt(const Json& value, std::int32_t& out) {
    if (!value.is_number_integer()) return false;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
        out = static_cast<std::int32_t>(u);
        return true;
    }
    const auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(i);
    return true;
}

// The range is tested on the double, before narrowing: 1e39 is finite as a double but beyond the
// largest float, about 3.4e38, and converting it would be undefined. A JSON null, which the
// library writes for NaN or infinity, is refused as not a number.
bool ReadFloat(const Json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}

// The object must hold exactly these keys.
std::string ExpectKeys(const Json& object, std::initializer_list<const char*> keys,
                       const std::string& where) {
    if (!object.is_object()) return fmt::format("{} is not an object", where);
    for (const char* key : keys)
        if (!object.contains(key)) return fmt::format("{} has no \"{}\"", where, key);
    // All wanted keys are known to be present here, so a different size can mean nothing but extra
    // ones.
    if (object.size() != keys.size()) return fmt::format("{} has keys beyond {}", where, keys.size());
    return {};
}

// Fills card field by field and returns an empty string on success. The key check has to come
// first, since looking up a missing key in a const JSON object is undefined. After a failure card
// may be partly filled, so the caller has to discard it.
std::string ReadCard(const Json& object, const std::string& where, CardData& card) {
    if (auto problem = ExpectKeys(object, {"X", "Y", "GroupIndex", "IsCover", "Value"}, where);
        !problem.empty())
        return problem;
    if (!ReadFloat(object["X"], card.X) || !ReadFloat(object["Y"], card.Y))
        return fmt::format("{} has no usable position", where);
    if (!ReadInt(object["GroupIndex"], card.GroupIndex))
        return fmt::format("{} has no whole GroupIndex", where);
    if (!object["IsCover"].is_boolean())
        return fmt::format("{} has an IsCover that is not true or false", where);
    card.IsCover = object["IsCover"].get<bool>();
    if (!ReadInt(object["Value"], card.Value)) return fmt::format("{} has no whole Value", where);
    return {};
}

} // namespace

// The ordered JSON type keeps keys in the order they are assigned, so moving an assignment changes
// the stored text. Nothing is validated here. Floats are written as doubles that narrow back to
// the same float, so positions survive the round trip exactly.
std::string LevelHistoryData::ToJson() const {
    Json groups = Json::array();
    for (const auto& group : CardGroupList) {
        Json cards = Json::array();
        for (const CardData& card : group) {
            Json object = Json::object();
            object["X"] = card.X;
            object["Y"] = card.Y;
            object["GroupIndex"] = card.GroupIndex;
            object["IsCover"] = card.IsCover;
            object["Value"] = card.Value;
            cards.push_back(std::move(object));
        }
        // An emptied group is written as [] rather than skipped, since its index is what ties it
        // to a layer.
        groups.push_back(std::move(cards));
    }
    Json root = Json::object();
    root["CardGroupList"] = std::move(groups);
    root["MergeCardValueList"] = MergeCardValueList;
    root["Score"] = Score;
    root["Level"] = Level;
    return root.dump();
}

// Any error of the JSON library is a damaged snapshot, whichever exception it comes as.
LevelHistoryResult LevelHistoryData::FromJson(std::string_view text) try {
    if (text.size() > kMaxTextSize)
        return Refuse(fmt::format("{} bytes, more than a snapshot holds", text.size()));
    if (JsonNestsDeeperThan(text, kMaxDepth))
        return Refuse(fmt::format("text nests deeper than {} levels", kMaxDepth));
    // With exceptions off, bad text comes back as a discarded value, which has to be tested before
    // any key is looked up.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return Refuse("text is not valid JSON");
    if (auto problem =
            ExpectKeys(root, {"CardGroupList", "MergeCardValueList", "Score", "Level"}, "the snapshot");
        !problem.empty())
        return Refuse(std::move(problem));

    LevelHistoryData data;
    const Json& groups = root["CardGroupList"];
    if (!groups.is_array()) return Refuse("CardGroupList is not a list");
    if (groups.size() > kMaxGroups)
        return Refuse(fmt::format("{} tile groups, more than a board has layers", groups.size()));
    std::size_t tiles = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Json& group = groups[i];
        if (!group.is_array()) return Refuse(fmt::format("group {} is not a list", i));
        tiles += group.size();
        // The running total is tested before memory is reserved for the group: with groups of
        // 40000 and 30000 tiles, the second brings the total to 70000, past 65536, and is refused
        // unread.
        if (tiles > kMaxTiles) return Refuse(fmt::format("more than {} tiles", kMaxTiles));
        auto& cards = data.CardGroupList.emplace_back();
        cards.reserve(group.size());
        for (std::size_t j = 0; j < group.size(); ++j)
            if (auto problem =
                    ReadCard(group[j], fmt::format("group {} tile {}", i, j), cards.emplace_back());
                !problem.empty())
                return Refuse(std::move(problem));
    }
    const Json& tray = root["MergeCardValueList"];
    if (!tray.is_array()) return Refuse("MergeCardValueList is not a list");
    if (tray.size() > kTraySlots)
        return Refuse(fmt::format("{} tray tiles, the tray has {} slots", tray.size(), kTraySlots));
    for (std::size_t i = 0; i < tray.size(); ++i)
        if (!ReadInt(tray[i], data.MergeCardValueList.emplace_back()))
            return Refuse(fmt::format("tray tile {} has no whole value", i));
    if (!ReadInt(root["Score"], data.Score)) return Refuse("Score is not a whole number");
    if (!ReadInt(root["Level"], data.Level)) return Refuse("Level is not a whole number");
    return {std::move(data), {}};
} catch (const Json::exception& e) {
    return Refuse(fmt::format("text is not valid JSON (error {})", e.id));
}

// Needs no level, so the tray's recovery can call it on its own. It tests finiteness again because
// a snapshot may also be filled in memory without passing through the reader. Values from 1 to 63
// pass; an empty board passes too.
std::string LevelHistoryData::ValidateBoard() const {
    if (CardGroupList.size() > kMaxGroups)
        return fmt::format("{} tile groups, more than a board has layers", CardGroupList.size());
    std::size_t tiles = 0;
    for (std::size_t i = 0; i < CardGroupList.size(); ++i) {
        tiles += CardGroupList[i].size();
        if (tiles > kMaxTiles) return fmt::format("more than {} tiles", kMaxTiles);
        for (std::size_t j = 0; j < CardGroupList[i].size(); ++j) {
            const CardData& card = CardGroupList[i][j];
            if (!std::isfinite(card.X) || !std::isfinite(card.Y))
                return fmt::format("group {} tile {} has no usable position", i, j);
            if (card.Value < 1 || card.Value > kMaxValue)
                return fmt::format("group {} tile {} has value {}", i, j, card.Value);
        }
    }
    return {};
}

// A full tray of seven passes here, because it can be refilled; Validate is the stricter one and
// refuses it as a lost level.
std::string LevelHistoryData::ValidateTray() const {
    if (MergeCardValueList.size() > kTraySlots)
        return fmt::format("{} tray tiles, the tray has {} slots", MergeCardValueList.size(), kTraySlots);
    for (std::size_t i = 0; i < MergeCardValueList.size(); ++i)
        if (MergeCardValueList[i] < 1 || MergeCardValueList[i] > kMaxValue)
            return fmt::format("tray tile {} has value {}", i, MergeCardValueList[i]);
    return {};
}

// Runs from general to specific: the limits first, then the group count, which must match before
// level.layers is indexed by group, then places, tray order and score.
std::string LevelHistoryData::Validate(const GameLevel& level) const {
    if (auto problem = ValidateBoard(); !problem.empty()) return problem;
    if (auto problem = ValidateTray(); !problem.empty()) return problem;
    if (CardGroupList.size() != level.layers.size())
        return fmt::format("{} tile groups for a level of {} layers", CardGroupList.size(),
                           level.layers.size());
    std::size_t tiles = 0;
    for (std::size_t i = 0; i < CardGroupList.size(); ++i) {
        const auto& group = CardGroupList[i];
        const auto& places = level.layers[i];
        // Which of the layer's places are taken; a shuffle, undo or revive only ever moves tiles
        // between the level's own places.
        std::vector<bool> taken(places.size(), false);
        for (std::size_t j = 0; j < group.size(); ++j) {
            const CardData& card = group[j];
            if (card.GroupIndex != static_cast<std::int32_t>(i))
                return fmt::format("group {} tile {} says it is in group {}", i, j, card.GroupIndex);
            const FloatVec2 at(card.X, card.Y);
            // Stays at places.size() when no free place matches. With places (0, 0) and (1, 0) and
            // two tiles at (1, 0), the first takes index 1; the second finds that taken, ends with
            // place 2 and is refused. Entries with fewer than two coordinates never match.
            std::size_t place = places.size();
            for (std::size_t p = 0; p < places.size(); ++p)
                if (places[p].size() >= 2 && !taken[p] && at.Equals(places[p][0], places[p][1])) {
                    place = p;
                    break;
                }
            if (place == places.size())
                return fmt::format("group {} tile {} at ({}, {}) is on no free place of layer {}", i, j,
                                   card.X, card.Y, i);
            taken[place] = true;
        }
        tiles += group.size();
    }
    // A level whose board is empty has been won, and a tray of seven settled tiles has lost it;
    // neither is kept, and resuming one would leave a level nothing can end.
    if (tiles == 0) return "no tile left on the board";
    if (MergeCardValueList.size() >= kTraySlots)
        return fmt::format("{} tiles in a settled tray, a lost level", MergeCardValueList.size());
    // Values must not rise from left to right: 7, 6, 3 passes, while 3, 5 fails at index 1. Equal
    // neighbours pass this test.
    for (std::size_t i = 1; i < MergeCardValueList.size(); ++i)
        if (MergeCardValueList[i] > MergeCardValueList[i - 1])
            return fmt::format("tray tile {} ({}) is higher than the one before it", i,
                               MergeCardValueList[i]);
    // Computed in 64 bits, since 100000 points times more than 21474 tiles would overflow 32. A
    // level of 30 tiles allows up to 3000000; a cardCount of zero or less counts as one tile, so
    // the limit stays at 100000.
    const std::int64_t maxScore = kMaxScorePerTile * std::max<std::int64_t>(level.cardCount, 1);
    if (Score < 0 || Score > maxScore) return fmt::format("score {} is out of reach of this level", Score);
    return {};
}

} // namespace pv
