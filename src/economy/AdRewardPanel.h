#pragma once
// The advertisement prop offer: one prop of a given kind for watching an advertisement. It opens
// when the player closes a shop that was opened for a missing prop without buying anything; the
// prop comes through the gift list window once the advertisement has paid out.

#include "economy/RewardData.h"
#include "ui/UIBase.h"

#include <memory>

namespace pv {

class Button;
class Font;
class Image;
class Templates;

class AdRewardPanel : public UIBase {
public:
    struct Part {
        static constexpr const char* CloseBtn = "CloseBtn";
        static constexpr const char* WatchAdBtn = "WatchAdBtn";
        static constexpr const char* PropIcon = "PropIcon"; // Image
    };
    static constexpr const char* AdPlacementName = "Store_Close";

    ComponentRef<Button> CloseBtn;
    ComponentRef<Button> WatchAdBtn;
    ComponentRef<Image> PropIcon;

    // The offered prop.
    RewardIcon ShowPropType = RewardIcon::Back;

    void OnCloseClick();
    void OnWatchAd();

    static void Register(Templates& templates, const std::shared_ptr<Font>& font);

    void Awake() override;
    void Start() override;

protected:
    void OnShow(const UIParams& Parm) override;
};

} // namespace pv
