#pragma once
// The completion screen's template: a dimmed backdrop that takes every touch, and a centred panel
// with the win page (stars, coin and cash groups, the star slider with its gift, next-level and
// replay buttons) and the loss page (retry and revive buttons), under one node that fills the
// game screen and carries the CompletePanel component.
//
//     CompletePanelView::Build(screenRoot, font);   // hidden until a level ends
//
// The panel finds its parts by the names in Part, so the look can change freely as long as the
// names (and the kind of element each one carries) stay.

#include "engine/scene/Component.h"

#include <memory>
#include <string_view>

namespace pv {

class Font;
class Node;

struct CompletePanelView {
    static constexpr const char* Name = "CompletePanel";

    // Names of the parts; each names one node under the panel.
    struct Part {
        static constexpr const char* Backdrop = "Backdrop";
        static constexpr const char* Panel = "Panel";
        static constexpr const char* SuccessObj = "SuccessObj";
        static constexpr const char* FailObj = "FailObj";
        static constexpr const char* NextLevel = "NextLevel";         // Button
        static constexpr const char* SuccessRetry = "SuccessRetry";   // Button
        static constexpr const char* NextLevelText = "NextLevelText"; // LocalizationText, one argument
        // Its children, in order, are the star images (Image).
        static constexpr const char* StarList = "StarList";
        static constexpr const char* GiftObj = "GiftObj";
        static constexpr const char* GiftAnimator = "GiftAnimator";           // GiftAnimator
        static constexpr const char* GiftParticle = "GiftParticle";           // GiftEffect
        static constexpr const char* GiftLightParticle = "GiftLightParticle"; // GiftEffect
        static constexpr const char* SliderObj = "SliderObj";
        static constexpr const char* FillImage = "FillImage";       // Image, filled
        static constexpr const char* GiftProgress = "GiftProgress"; // Text
        static constexpr const char* AddCoinObj = "AddCoinObj";
        static constexpr const char* AddCountText = "AddCountText"; // Text
        static constexpr const char* BalanceObj = "BalanceObj";
        static constexpr const char* BalanceText = "BalanceText"; // Text
        static constexpr const char* FailRetry = "FailRetry";     // Button
        static constexpr const char* Retrieve = "Retrieve";       // Button
    };

    // Makes the panel as the last child of `parent` (so it lies over the rest of the screen).
    static Node* Build(Node* parent, const std::shared_ptr<Font>& font);
};

// The star gift's box: the trigger "Go" plays its opening (a punch of the box, a shake, and the
// box settling a little larger). Other triggers are ignored with a log line.
class GiftAnimator : public Component {
public:
    static constexpr std::string_view Go = "Go";
    void SetTrigger(std::string_view name);
    // Back to the closed box, for the next gift.
    void Rest();
};

// A burst drawn with tweens: a glow that swells and fades (Light), or the sparkles below the node
// flying outwards (Sparkles). Nothing shows until Play, and nothing is left showing after it.
class GiftEffect : public Component {
public:
    enum class Kind { Light, Sparkles };
    Kind Style = Kind::Sparkles;

    void Play();
    void Rest();
    bool IsPlaying() const;
};

} // namespace pv
