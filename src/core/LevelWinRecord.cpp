/*
 * Converts a pending win to JSON text and back. Reading requires the flag and the six whole
 * numbers, tolerates a missing balance and ignores unknown keys; a single bad field yields no
 * record at all. Value ranges beyond 32 bits are not judged, so a negative Star still reads.
 */
#include "core/LevelWinRecord.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace pv {
namespace {

using Json = nlohmann::ordered_json;

// A missing key counts as a failure. The unsigned test catches huge values that wrapped when read
// as signed, such as 18446744073709551615 becoming -1, before out is written.
bool ReadInt(const Json& object, const char* key, std::int32_t& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return false;
    const auto value = it->get<std::int64_t>();
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
        return false;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

} // namespace

std::string LevelWinRecord::ToJson() const {
    Json json;
    json["Level"] = Level;
    json["Star"] = Star;
    json["Score"] = Score;
    json["IsOldLevel"] = IsOldLevel;
    json["AddStarNum"] = AddStarNum;
    json["Money"] = Money;
    json["CurStarNum"] = CurStarNum;
    json["Balance"] = Balance;
    return json.dump();
}

std::optional<LevelWinRecord> LevelWinRecord::FromJson(std::string_view text) {
    // A short flat object: anything else is damage.
    if (text.size() > 4096) return std::nullopt;
    const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Also covers text that failed to parse, since a discarded value is not an object.
    if (!json.is_object()) return std::nullopt;
    LevelWinRecord record;
    const auto old = json.find("IsOldLevel");
    if (old == json.end() || !old->is_boolean()) return std::nullopt;
    record.IsOldLevel = old->get<bool>();
    if (!ReadInt(json, "Level", record.Level) || !ReadInt(json, "Star", record.Star) ||
        !ReadInt(json, "Score", record.Score) || !ReadInt(json, "AddStarNum", record.AddStarNum) ||
        !ReadInt(json, "Money", record.Money) || !ReadInt(json, "CurStarNum", record.CurStarNum))
        return std::nullopt;
    // Absence leaves Balance empty, meaning unknown, but a Balance of another type rejects the
    // record. The text is not checked to be a decimal here.
    if (const auto balance = json.find("Balance"); balance != json.end()) {
        if (!balance->is_string()) return std::nullopt;
        record.Balance = balance->get<std::string>();
    }
    return record;
}

} // namespace pv
