#pragma once
// The loading screen. On its first frame it gets the player's data ready: the stores, the
// first-launch record, the background theme, the language of the device and the cash table; then
// its bar fills over 2 s, and when it is full (and the pictures the game screen shows are decoded,
// which takes far less on any machine the game runs on) the game scene takes over.

#include "engine/scene/Component.h"

namespace pv {

class Image;

class LoadPanel : public Component {
public:
    static constexpr float kFillSeconds = 2.0f;

    // Set by the scene: the bar (a horizontally filled image) and the background picture.
    ComponentRef<Image> SliderImage;
    ComponentRef<Image> ThemeBackground;

    void Start() override;

private:
    void ShowBackground();
    void SelectLanguage();
    static void LoadCashTable();
    void RunBar();
};

} // namespace pv
