/*
 * Turns the JSON text of a level into a GameLevel, or into an error text saying why there is none.
 * FromJson refuses text that nests too deep, parses the rest and hands the value of each known key
 * to a reader that fills a local level. The first error drops that level and leaves through
 * Refuse, which logs it. Loading checks types and number ranges but not whether the fields agree,
 * so a level that loads may still fail ValidateForBoard, which has to be called separately.
 */
#include "core/GameLevel.h"

#include "engine/base/JsonDepth.h"
#include "engine/base/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace pv {
namespace {

const Logger log{"GameLevel"};

using Json = nlohmann::ordered_json;

// Changes A to Z alone, so the result doesn't depend on the locale and UTF-8 bytes pass untouched:
// "starScore" becomes "starscore", the spelling FromJson compares with.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const char* KindName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::binary:
        return "binary data";
    case Json::value_t::discarded:
        return "nothing";
    // Signed, unsigned and floating-point numbers are separate types in the library and share this
    // wording.
    default:
        return "a number";
    }
}

// Whole numbers only; 3.0 is accepted since some editors write every number with a point.
std::optional<std::int32_t> ReadInt(const Json& value) {
    if (value.is_number_integer()) {
        // The library counts unsigned values as integers too. They are compared as 64-bit
        // unsigned, because a value above the int64 range would wrap negative if read as signed.
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
            return static_cast<std::int32_t>(u);
        }
        const auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(i);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The range is tested before the cast, which is undefined for a double that doesn't fit.
        // 3.0 gives 3, while 3.5 and 2147483648.0 are refused.
        if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<std::int32_t>::min() ||
            d > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(d);
    }
    return std::nullopt;
}

std::optional<float> ReadFloat(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    // A number such as 1e39 fits a double but becomes infinity as a float, so the finite test
    // comes after the cast.
    const auto f = static_cast<float>(value.get<double>());
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

// Each reader answers an error text naming the field, or empty on success.
std::string ReadIntField(const Json& value, const char* name, std::int32_t& out) {
    // The field is written on success alone; a refused value leaves it as it was.
    const auto read = ReadInt(value);
    if (!read) return fmt::format("field '{}' must be a 32-bit integer, got {}", name, KindName(value));
    out = *read;
    return {};
}

std::string ReadStarScore(const Json& value, std::vector<std::int32_t>& out) {
    if (!value.is_array()) return fmt::format("field 'starScore' must be an array, got {}", KindName(value));
    // Emptied first, so a second key such as "STARSCORE" replaces the earlier list instead of
    // adding to it. On an error the entries read so far stay in out, and FromJson then drops the
    // level.
    out.clear();
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto read = ReadInt(value[i]);
        if (!read)
            return fmt::format("field 'starScore[{}]' must be a 32-bit integer, got {}", i,
                               KindName(value[i]));
        out.push_back(*read);
    }
    return {};
}

// Walks layer i, position j and number c, so an error can point at the exact place, as in
// 'layers[0][4][1]'. Empty layers and positions of any length pass here; ValidateForBoard checks
// the lengths.
std::string ReadLayers(const Json& value, std::vector<std::vector<std::vector<float>>>& out) {
    if (!value.is_array()) return fmt::format("field 'layers' must be an array, got {}", KindName(value));
    out.clear();
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Json& layer = value[i];
        if (!layer.is_array())
            return fmt::format("field 'layers[{}]' must be an array of positions, got {}", i,
                               KindName(layer));
        // This reference holds for the whole inner loop, since out grows again only on the next
        // layer.
        auto& positions = out.emplace_back();
        positions.reserve(layer.size());
        for (std::size_t j = 0; j < layer.size(); ++j) {
            const Json& position = layer[j];
            if (!position.is_array())
                return fmt::format("field 'layers[{}][{}]' must be an array of numbers, got {}", i, j,
                                   KindName(position));
            auto& numbers = positions.emplace_back();
            numbers.reserve(position.size());
            for (std::size_t c = 0; c < position.size(); ++c) {
                const auto read = ReadFloat(position[c]);
                if (!read)
                    return fmt::format("field 'layers[{}][{}][{}]' must be a finite number, got {}", i, j, c,
                                       KindName(position[c]));
                numbers.push_back(*read);
            }
        }
    }
    return {};
}

// A level is four brackets deep; editors may add a little structure beside it. Anything much
// deeper is damage, and refusing it before parsing keeps a hostile file cheap.
constexpr int kMaxDepth = 32;

GameLevelResult Refuse(std::string error) {
    // Logged before the text is moved into the result, which leaves it unspecified.
    log.Error("level refused: {}", error);
    return {std::nullopt, std::move(error)};
}

} // namespace

// Any error of the JSON library is a malformed level, whichever exception it comes as.
GameLevelResult GameLevel::FromJson(std::string_view text) try {
    if (JsonNestsDeeperThan(text, kMaxDepth))
        return Refuse(fmt::format("level text nests deeper than {} levels", kMaxDepth));
    const Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, bad syntax comes back as a discarded value. It is tested before the
    // object check so that it gets its own message.
    if (root.is_discarded()) return Refuse("level text is not valid JSON");
    if (!root.is_object())
        return Refuse(fmt::format("level text must be a JSON object, got {}", KindName(root)));

    GameLevel level;
    // Plain iterators: the items() view hands out values by copy, which for a big unknown key
    // would copy the whole subtree.
    for (auto it = root.begin(); it != root.end(); ++it) {
        // A later key wins over an earlier one that differs only in letter case, as a plain
        // JSON object would treat a repeated key.
        const Json& value = it.value();
        // Skipping null also keeps an earlier value: "id": 5 followed by "ID": null leaves 5.
        if (value.is_null()) continue;
        const std::string name = Lower(it.key());
        std::string error;
        if (name == "id")
            error = ReadIntField(value, "id", level.id);
        else if (name == "difficult")
            error = ReadIntField(value, "difficult", level.difficult);
        else if (name == "cardcount")
            error = ReadIntField(value, "cardCount", level.cardCount);
        else if (name == "starscore")
            error = ReadStarScore(value, level.starScore);
        else if (name == "layers")
            error = ReadLayers(value, level.layers);
        // An unknown key leaves the error empty and the loop goes on; the first bad field ends the
        // load.
        if (!error.empty()) return Refuse(std::move(error));
    }
    return {std::move(level), {}};
} catch (const Json::exception& e) {
    return Refuse(fmt::format("level text is not valid JSON (error {})", e.id));
}

// Counts positions, not numbers: layers of 3 and 2 positions give 5, however long each position
// is.
std::size_t GameLevel::PositionCount() const {
    std::size_t count = 0;
    for (const auto& layer : layers)
        count += layer.size();
    return count;
}

std::string GameLevel::ValidateForBoard() const {
    const std::size_t positions = PositionCount();
    // Tested before the cast below, where a negative count would wrap to a huge size_t.
    if (cardCount < 1) return fmt::format("cardCount is {}, a level needs at least one tile", cardCount);
    if (static_cast<std::size_t>(cardCount) != positions)
        return fmt::format("cardCount is {} but the layers hold {} positions", cardCount, positions);
    if (difficult < 2) return fmt::format("difficult is {}, a level needs at least 2 values", difficult);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        for (std::size_t j = 0; j < layers[i].size(); ++j) {
            const auto& p = layers[i][j];
            // The length is settled first, so p[2] is read only where it exists. For the value,
            // 1.9 passes and truncates to 1, while 0.9 is refused. The upper bound is 2 to the
            // power 31, which a float holds exactly, unlike the largest int32, so the comparison
            // is strict. Written as a negated range, the test would refuse NaN as well.
            if (p.size() != 2 && p.size() != 3)
                return fmt::format("layers[{}][{}] has {} numbers, a position needs 2 or 3", i, j, p.size());
            // A hand-placed value is read by truncation; it must land on a real tile value.
            if (p.size() == 3 && !(p[2] >= 1.0f && p[2] < 2147483648.0f))
                return fmt::format("layers[{}][{}] has value {}, a tile value is 1 or more", i, j, p[2]);
        }
    }
    return {};
}

} // namespace pv
