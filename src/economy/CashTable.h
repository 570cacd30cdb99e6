#pragma once
// The cash table the reward window draws its amounts from: the text resource "Data/base" holds one
// or more versions separated by "#", each a list "key|amount|key|amount..." with the index of a
// table reward (from 0) and its amount in dollars.
//
//     if (PlayerPrefsUtil::GetString(GameDefine::CashData).empty())
//         CashTable::Instance().UpdateCashConfig(-1);        // the newest version, kept for good
//     else
//         CashTable::Instance().InitCash(PlayerPrefsUtil::GetString(GameDefine::CashData));
//
// A player keeps the version that was current when the table was first loaded: its text is stored
// under "CashData" and its index as the balance config.

#include "engine/base/Decimal.h"
#include "services/Singleton.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace pv {

class CashTable : public Singleton<CashTable> {
public:
    static constexpr const char* kResourceKey = "Data/base";
    // What "CashTotal" holds once a table came from the resource: the ceiling of the balance.
    static constexpr const char* kCashTotal = "100";

    // The table in use, in file order: (reward index, amount).
    std::vector<std::pair<std::int32_t, Decimal>> cashData;

    // Loads version `version` of the resource (a negative one: the last), installs and stores it.
    // Answers false when the resource is missing, has no such version, or the version is damaged;
    // the table then stays as it was. The balance config becomes the index used, -1 when the
    // resource is missing.
    bool UpdateCashConfig(int version);
    // Parses one version's text into the table. Blanks and line breaks around the pieces do not
    // count, nor do empty pieces. A piece that is not a number, or a key without its amount, leaves
    // the table empty and answers false (one log line).
    bool InitCash(std::string_view cash);
};

} // namespace pv
