#pragma once
// The settings window, opened by the game screen's menu button: the music and sound switches, a
// restart of the current level (after an interstitial), the theme window, the level browser, and
// the privacy-policy and terms-of-use pages. Opening the theme window or the level browser
// replaces this window; both animations run at once.

#include "engine/scene/Component.h"
#include "ui/UIBase.h"

#include <memory>

namespace pv {

class Button;
class Font;
class Image;
class Templates;

class SettingPanel : public UIBase {
public:
    // Set by the template.
    ComponentRef<Image> BGMOn, AudioEffectOn, BGMNoOn, AudioEffectNoOn;
    ComponentRef<Button> MusicBtn, SoundBtn, PrivacyPolicyBtn, TermsOfUseBtn, CloseBtn, ExploreBtn, RetryBtn,
        ThemeBtn;

    void Start() override;

    static void Register(Templates& templates, std::shared_ptr<Font> font);

private:
    void RefreshMusic();
    void RefreshSound();

    void OnRetryBtnClick();
    void OnThemeBtnClick();
    void OnExploreBtnClick();
    void OnMusicBtnClick();
    void OnSoundBtnClick();
    void OnPrivacyPolicyBtnClick();
    void OnTermsOfUseBtnClick();
    void OnCloseBtnClick();
};

} // namespace pv
