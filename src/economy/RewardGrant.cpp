/*
 * Adds rewards to the player's data and keeps a separate list of gifts still owed as JSON text
 * under one preference key. Both changes to that list read it whole through Pending, alter it in
 * memory and write it whole again. The two halves do not call each other: removing a gift from the
 * record grants nothing, so whoever collects it must also call Grant.
 */
#include "economy/RewardGrant.h"

#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace pv {
namespace {

constexpr Logger kLog{"RewardGrant"};

// A count added to what is owned, kept within what the store holds.
int Added(int owned, std::int32_t count) {
    // The sum is made in 64 bits because adding two ints could overflow: 2147483647 owned plus 1
    // stays at 2147483647. No lower limit is needed, since Grant passes only positive counts.
    const std::int64_t sum = std::int64_t{owned} + count;
    return static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<int>::max()));
}

} // namespace

void RewardGrant::Grant(const std::vector<RewardData>& rewards) {
    PlayerDataModule& player = PlayerDataModule::Instance();
    for (const RewardData& reward : rewards) {
        // For coins this matters doubly: UpdateMoney takes a signed change, so a negative count
        // would charge the player.
        if (reward.Count <= 0) continue;
        switch (reward.Type) {
        case RewardIcon::Back:
            player.SetBackPropCount(Added(player.BackPropCount(), reward.Count));
            break;
        case RewardIcon::Tip:
            player.SetTipPropCount(Added(player.TipPropCount(), reward.Count));
            break;
        case RewardIcon::Shuffle:
            player.SetShufflePropCount(Added(player.ShufflePropCount(), reward.Count));
            break;
        case RewardIcon::Coin:
            // Coins are passed as a change, while the props are passed as a new total; the cap in
            // Added therefore does not apply here.
            player.UpdateMoney(reward.Count);
            break;
        default:
            kLog.Error("reward of unknown kind {} not granted", static_cast<int>(reward.Type));
            break;
        }
    }
}

// One gift of two hints becomes [{"Id":"a","Rewards":[{"Count":2,"Type":1}]}]. Kinds are stored as
// numbers, so the values of RewardIcon must not be reassigned while records exist.
std::string RewardGrant::ToJson(const std::vector<Gift>& gifts) {
    nlohmann::json list = nlohmann::json::array();
    for (const Gift& gift : gifts) {
        nlohmann::json rewards = nlohmann::json::array();
        for (const RewardData& r : gift.Rewards)
            rewards.push_back({{"Type", static_cast<int>(r.Type)}, {"Count", r.Count}});
        list.push_back({{"Id", gift.Id}, {"Rewards", std::move(rewards)}});
    }
    return list.dump();
}

std::vector<RewardGrant::Gift> RewardGrant::FromJson(const std::string& text, bool& damaged) {
    damaged = false;
    std::vector<Gift> gifts;
    // Empty text is a valid record of no gifts, so damaged stays false; RemovePending writes it
    // when the last gift goes.
    if (text.empty()) return gifts;
    try {
        const nlohmann::json list = nlohmann::json::parse(text);
        // Other valid JSON, such as an object or a number, parses without error and has to be
        // refused here.
        if (!list.is_array()) throw std::runtime_error("not a list");
        for (const auto& entry : list) {
            Gift gift;
            gift.Id = entry.at("Id").get<std::string>();
            for (const auto& r : entry.at("Rewards")) {
                const int type = r.at("Type").get<int>();
                const std::int32_t count = r.at("Count").get<std::int32_t>();
                // Relies on the kinds being consecutive from Back to Coin; a kind added after Coin
                // needs this bound moved, or its records read as damaged.
                if (type < static_cast<int>(RewardIcon::Back) || type > static_cast<int>(RewardIcon::Coin))
                    throw std::runtime_error("unknown reward kind");
                gift.Rewards.push_back({static_cast<RewardIcon>(type), count});
            }
            gifts.push_back(std::move(gift));
        }
    } catch (const std::exception&) {
        // Missing fields, wrong types and broken JSON all throw and end here. Gifts read before
        // the bad entry are dropped too, so the caller gets the whole list or none.
        damaged = true;
        gifts.clear();
    }
    return gifts;
}

std::vector<RewardGrant::Gift> RewardGrant::Pending() {
    bool damaged = false;
    std::vector<Gift> gifts = FromJson(PlayerPrefsUtil::GetString(PendingGiftStr), damaged);
    if (damaged) kLog.Error("the record of pending gifts is damaged and reads as none");
    return gifts;
}

// Rewards are strung together without merging: two gifts of 10 coins give two Coin entries.
std::vector<RewardData> RewardGrant::PendingRewards() {
    std::vector<RewardData> rewards;
    for (const Gift& gift : Pending())
        rewards.insert(rewards.end(), gift.Rewards.begin(), gift.Rewards.end());
    return rewards;
}

void RewardGrant::AddPending(const std::string& id, const std::vector<RewardData>& rewards) {
    std::vector<Gift> gifts = Pending();
    // Only the id is compared, so a repeated id keeps the rewards recorded first, even if these
    // differ.
    if (std::any_of(gifts.begin(), gifts.end(), [&id](const Gift& g) { return g.Id == id; })) return;
    gifts.push_back({id, rewards});
    PlayerPrefsUtil::SetString(PendingGiftStr, ToJson(gifts));
}

void RewardGrant::RemovePending(const std::vector<std::string>& ids) {
    // Without ids there is nothing to take out, so the store is neither read nor written.
    if (ids.empty()) return;
    std::vector<Gift> gifts = Pending();
    const auto collected = [&ids](const Gift& g) {
        return std::find(ids.begin(), ids.end(), g.Id) != ids.end();
    };
    // Ids that match no recorded gift are ignored, and the remaining gifts keep their order.
    gifts.erase(std::remove_if(gifts.begin(), gifts.end(), collected), gifts.end());
    PlayerPrefsUtil::SetString(PendingGiftStr, gifts.empty() ? std::string() : ToJson(gifts));
}

} // namespace pv
