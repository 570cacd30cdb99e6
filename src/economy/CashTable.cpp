/*
 * Turns the text resource of cash amounts into the list in cashData. UpdateCashConfig picks one
 * version of the text, has InitCash parse it, and stores text, ceiling and version index only
 * after the parse has succeeded. A stored text can go straight to InitCash, which writes nothing
 * to the player's data. Trim, Split and ParseKey work on views into the caller's text, which has
 * to outlive them.
 */
#include "economy/CashTable.h"

#include "economy/GameDefine.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/res/Resources.h"

#include <charconv>
#include <optional>
#include <string>

namespace pv {
namespace {

constexpr Logger kLog{"CashTable"};

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Empty pieces are kept: "a||b" gives three pieces, and an empty text gives one empty piece.
// Callers drop what they don't want.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

std::optional<std::int32_t> ParseKey(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end has to be checked too:
    // "12x" would otherwise read as 12. A number too large for 32 bits is refused through ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

bool CashTable::InitCash(std::string_view cash) {
    cashData.clear();
    std::vector<std::string_view> pieces;
    for (std::string_view piece : Split(cash, '|')) {
        piece = Trim(piece);
        // Dropping empty pieces moves later ones up. "0||1|0.5" becomes 0, 1, 0.5: key 0 takes
        // amount 1, and 0.5 is left over, so the table is refused.
        if (!piece.empty()) pieces.push_back(piece);
    }
    // Read into a list of its own first, so a damaged text never leaves half a table behind.
    std::vector<std::pair<std::int32_t, Decimal>> table;
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        const auto key = ParseKey(pieces[i]);
        const auto amount = Decimal::Parse(pieces[i + 1]);
        if (!key || !amount) {
            kLog.Error("cash table refused: pair {} ('{}', '{}') is not a whole number and an amount", i / 2,
                       std::string(pieces[i]), std::string(pieces[i + 1]));
            return false;
        }
        table.emplace_back(*key, *amount);
    }
    if (pieces.size() % 2 != 0) {
        kLog.Error("cash table refused: key '{}' has no amount", std::string(pieces.back()));
        return false;
    }
    cashData = std::move(table);
    return true;
}

bool CashTable::UpdateCashConfig(int version) {
    const auto text = Resources::Current().LoadText(kResourceKey);
    if (!text) {
        kLog.Error("no cash table resource '{}'; the reward window grants nothing", kResourceKey);
        PlayerDataModule::Instance().SetBalanceConfig(-1);
        return false;
    }
    // A "#" at the very end, or between two others, holds no version.
    std::vector<std::string_view> versions;
    for (std::string_view piece : Split(*text, '#'))
        if (!Trim(piece).empty()) versions.push_back(piece);
    const int count = static_cast<int>(versions.size());
    // Counted after blank versions are dropped: with two versions, -1 gives index 1, and 2 is
    // refused. A resource with no versions turns -1 into index -1, which is refused as well.
    const int index = version < 0 ? count - 1 : version;
    if (index < 0 || index >= count) {
        kLog.Error("cash table has {} versions, none numbered {}", count, version);
        return false;
    }
    if (!InitCash(versions[static_cast<std::size_t>(index)])) return false;
    // The chosen text is stored as it was cut out, blanks included; InitCash trims its pieces
    // again at the next load.
    PlayerPrefsUtil::SetString(GameDefine::CashData, versions[static_cast<std::size_t>(index)]);
    PlayerPrefsUtil::SetString(GameDefine::CashTotal, kCashTotal);
    PlayerDataModule::Instance().SetBalanceConfig(index);
    return true;
}

} // namespace pv
