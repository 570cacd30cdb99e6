#pragma once
// The gift list window: shows a list of rewards (coins and props) and grants all of them, once,
// when the player taps collect. The star gift, the advertisement prop offer and the shop's free
// coins open it.
//
//     UIManager::Instance().ShowUI(UIPath::GiftRewardPanel, {std::vector<RewardData>{{RewardIcon::Tip, 1}}});
//
// Gifts the player was given but did not collect (RewardGrant's pending gifts) are shown and
// granted with whatever list this window holds; a window opened for the pending gifts themselves
// passes their ids as the second argument (a std::vector<std::string>).

#include "economy/RewardData.h"
#include "engine/scene/Component.h"
#include "services/EventInfo.h"
#include "ui/UIBase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pv {

class Button;
class Font;
class Image;
class Templates;
class Text;

class GiftRewardPanel : public UIBase {
public:
    // Names of the template's parts.
    struct Part {
        static constexpr const char* ColletBtn = "ColletBtn"; // Button
        static constexpr const char* AddCoinText = "AddCoinText";
        static constexpr const char* CoinObj = "CoinObj";
        static constexpr const char* PropObj = "PropObj"; // child "image/PropIcon" (Image), "Count" (Text)
        static constexpr const char* MorePropObj = "MorePropObj"; // MorePropObj1, MorePropObj2, as PropObj
        static constexpr const char* PropIcon = "image/PropIcon";
    };
    // Props of different kinds shown side by side: one per kind.
    static constexpr int kPropSlots = 3;

    ComponentRef<Button> ColletBtn;
    ComponentRef<Text> AddCoinText;
    NodeRef CoinObj;
    NodeRef PropObj;

    // The list to show; none when the window was opened without one (it then closes at once).
    std::optional<std::vector<RewardData>> RewardList;

    // The list shown and granted: RewardList with the pending gifts after it.
    const std::vector<RewardData>& Shown() const { return m_shown; }
    bool Collected() const { return m_collected; }

    void OnCollect();

    static void Register(Templates& templates, const std::shared_ptr<Font>& font);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    void OnShow(const UIParams& Parm) override;
    // The window is up: the gift's contents come out in a shower of sparks, and once more when a
    // video it was opened under by its reward closes.
    void OnShowOver() override;

private:
    void Celebrate();
    void OnVideoClosed(const EventInfo& info);
    bool m_waitsForVideo = false;
    void Layout();

    std::vector<NodeRef> m_propSlots;
    std::vector<RewardData> m_shown;
    // The pending gifts this window grants.
    std::vector<std::string> m_pendingIds;
    bool m_collected = false;
};

} // namespace pv
