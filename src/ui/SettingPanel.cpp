/*
 * Builds the settings window and answers its buttons. Register stores a builder under the window's
 * path; the builder makes the node tree, adds the SettingPanel component to its root and fills the
 * component's button and image refs. Start then connects the handlers to those refs and draws both
 * switches from SettingModule. The panel keeps no copy of the music and sound states: a handler
 * flips the value in SettingModule and redraws from there. The retry, theme, levels and close
 * buttons end by closing the window, while the switches and the two links leave it open.
 */
#include "ui/SettingPanel.h"

#include "audio/AudioModule.h"
#include "audio/SettingModule.h"
#include "core/GameController.h"
#include "engine/res/Templates.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/AdPlacement.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"
#include "services/NativeUtil.h"
#include "text/LocalizationKeys.h"
#include "ui/MenuFrame.h"
#include "ui/ThemePanel.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"
#include "ui/ViewBuilder.h"

namespace pv {
namespace {

using V = ViewBuilder;

constexpr Vec2 kPanelSize{900, 1280};
constexpr Vec2 kSwitchRow{720, 150};
constexpr Vec2 kToggleSize{200, 110};
constexpr Vec2 kWideButton{620, 150};
constexpr Vec2 kLinkSize{380, 90};
constexpr Color kInk = Color::Rgba8(0x5A, 0x2D, 0x5C);
constexpr Color kLink = Color::Rgba8(0x4A, 0x7F, 0xC0);
constexpr Color kOn = Color::Rgba8(0x5C, 0xC4, 0x6A);
constexpr Color kOff = Color::Rgba8(0xA9, 0xAF, 0xBA);

void Send(AnalyticsEvents event) {
    AnalyticsManager::Instance().SendEvent(event);
}

// Shows one of the two marks and hides the other, so a switch never displays both states. Either
// ref may be empty; the other mark is still updated.
void ShowSwitch(const ComponentRef<Image>& on, const ComponentRef<Image>& off, bool state) {
    if (Image* image = on.Get()) image->GetNode()->SetActive(state);
    if (Image* image = off.Get()) image->GetNode()->SetActive(!state);
}

// One switch row: an icon, its caption and the two marks of the switch, all on one button.
Node* SwitchRow(const char* name, Node* panel, const std::shared_ptr<Font>& font, float y, const char* icon,
                const char* key, Image*& on, Image*& off) {
    // The raycast flag on the row's picture lets the whole 720 by 150 row take the tap, not just
    // the small switch marks.
    Node* row = V::Place(name, panel, {0, y}, kSwitchRow);
    V::Picture(row, "white_rounded", Color::Rgba8(0xF6, 0xE6, 0xF0), Color::Rgba8(0xF6, 0xE6, 0xF0), true);
    row->AddComponent<Button>();
    V::Icon("Icon", row, icon, {96, 96}, {-kSwitchRow.x / 2 + 80, 0}, kInk);
    Node* captionBox = V::Place("CaptionBox", row, {-40, 0}, {340, 110});
    Text* caption = V::Label("Caption", captionBox, font, 54, "", kInk);
    caption->SetAlignment(TextAnchor::MiddleLeft);
    V::Localized(caption, key);
    // Both marks share one spot, x = 720 / 2 - 130 = 230, and are handed back through the
    // reference parameters. Neither is hidden here; ShowSwitch later picks the one that stays
    // visible.
    on = V::Icon("On", row, "toggle_on", kToggleSize, {kSwitchRow.x / 2 - 130, 0}, kOn);
    off = V::Icon("Off", row, "toggle_off", kToggleSize, {kSwitchRow.x / 2 - 130, 0}, kOff);
    return row;
}

// Returns the frame's root, which carries the SettingPanel component, while the rows and buttons
// hang from the inner panel that SetContent receives. Positions are offsets in that panel, running
// down from y 400 for music to -530 for the links.
Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    MenuFrame frame =
        MenuFrame::Build("SettingPanel", parent, font, kPanelSize, LocalizationKeys::SettingsTitle);
    auto* panel = frame.root->AddComponent<SettingPanel>();
    panel->SetContent(frame.panel);
    panel->ShowType = PanelShowType::Largen;
    panel->EscapeType = WindowEscapeType::Close;
    Node* p = frame.panel;

    Image *musicOn = nullptr, *musicOff = nullptr, *soundOn = nullptr, *soundOff = nullptr;
    Node* music = SwitchRow("MusicBtn", p, font, 400, "music", LocalizationKeys::Music, musicOn, musicOff);
    Node* sound = SwitchRow("SoundBtn", p, font, 220, "sound", LocalizationKeys::Sound, soundOn, soundOff);
    Node* retry = MenuFrame::CaptionButton("RetryBtn", p, font, {0, 20}, kWideButton, "button_orange",
                                           LocalizationKeys::RestartLevel, 56);
    Node* theme = MenuFrame::CaptionButton("ThemeBtn", p, font, {0, -160}, kWideButton, "button_blue",
                                           LocalizationKeys::Themes, 56);
    Node* explore = MenuFrame::CaptionButton("ExploreBtn", p, font, {0, -340}, kWideButton, "button_green",
                                             LocalizationKeys::Levels, 56);

    // A text link made into a button. Its plate has alpha 1 of 255, practically invisible, yet
    // gives the button a graphic over the full 380 by 90 area rather than just the letters. At x
    // -200 and 200 the two links leave a gap of 20 units between them.
    const auto link = [&](const char* name, float x, const char* key) {
        Node* button = V::Place(name, p, {x, -530}, kLinkSize);
        V::Paint(button, Color::Rgba8(0xFF, 0xFF, 0xFF, 0x01), true);
        button->AddComponent<Button>();
        V::Localized(V::Label("Caption", button, font, 40, "", kLink), key);
        return button;
    };
    Node* privacy = link("PrivacyPolicyBtn", -200, LocalizationKeys::PrivacyPolicy);
    Node* terms = link("TermsOfUseBtn", 200, LocalizationKeys::TermsOfUse);

    // These refs are the only tie between the tree and the component: Start connects what it finds
    // in them and skips empty ones, so a button left out here would show but do nothing.
    panel->BGMOn = musicOn;
    panel->BGMNoOn = musicOff;
    panel->AudioEffectOn = soundOn;
    panel->AudioEffectNoOn = soundOff;
    panel->MusicBtn = music->GetComponent<Button>();
    panel->SoundBtn = sound->GetComponent<Button>();
    panel->PrivacyPolicyBtn = privacy->GetComponent<Button>();
    panel->TermsOfUseBtn = terms->GetComponent<Button>();
    panel->CloseBtn = frame.close->GetComponent<Button>();
    panel->ExploreBtn = explore->GetComponent<Button>();
    panel->RetryBtn = retry->GetComponent<Button>();
    panel->ThemeBtn = theme->GetComponent<Button>();
    return frame.root;
}

} // namespace

void SettingPanel::Register(Templates& templates, std::shared_ptr<Font> font) {
    // The lambda copies the shared pointer, so the font lives at least as long as the stored
    // builder, which can run well after Register has returned.
    templates.Register(UIPath::SettingPanel, [font](Node* parent) { return Build(parent, font); });
}

void SettingPanel::Start() {
    // Connects one button to one member function; an empty ref is skipped, so a template without
    // that button still works.
    const auto wire = [this](const ComponentRef<Button>& button, void (SettingPanel::*handler)()) {
        if (Button* b = button.Get()) b->onClick.AddListener([this, handler] { (this->*handler)(); });
    };
    wire(MusicBtn, &SettingPanel::OnMusicBtnClick);
    wire(SoundBtn, &SettingPanel::OnSoundBtnClick);
    wire(PrivacyPolicyBtn, &SettingPanel::OnPrivacyPolicyBtnClick);
    wire(TermsOfUseBtn, &SettingPanel::OnTermsOfUseBtnClick);
    wire(CloseBtn, &SettingPanel::OnCloseBtnClick);
    wire(ExploreBtn, &SettingPanel::OnExploreBtnClick);
    wire(RetryBtn, &SettingPanel::OnRetryBtnClick);
    wire(ThemeBtn, &SettingPanel::OnThemeBtnClick);
    // The builder picks no side for the switches, so their marks are set from the stored settings
    // before the player uses them.
    RefreshSound();
    RefreshMusic();
    // The theme window is one tap away: its pictures are decoded now, off the main thread.
    ThemePanel::PrefetchPictures();
    Send(AnalyticsEvents::ShowSettingPanel);
}

void SettingPanel::RefreshMusic() {
    ShowSwitch(BGMOn, BGMNoOn, SettingModule::Instance().AudioMusicState());
}

void SettingPanel::RefreshSound() {
    ShowSwitch(AudioEffectOn, AudioEffectNoOn, SettingModule::Instance().AudioEffectState());
}

void SettingPanel::OnRetryBtnClick() {
    Send(AnalyticsEvents::RetryButtonClick);
    AudioModule::Instance().PlayClick();
    // Without a game controller there is no level to restart, so the ad and the retry are both
    // skipped and the window just closes. With one, the ad is requested before the retry.
    if (GameController* game = GameController::Instance()) {
        game->ShowInterstitialAd(AdPlacement::Interstitital::Level_Restart);
        game->Retry(-100);
    }
    UIManager::Instance().CloseUI(this);
}

void SettingPanel::OnThemeBtnClick() {
    Send(AnalyticsEvents::ThemeButtonClick);
    AudioModule::Instance().PlayClick();
    // The theme window is requested while this one is still open, and only then is this one
    // closed; the levels button follows the same order.
    UIManager::Instance().ShowUI(UIPath::ThemePanel);
    UIManager::Instance().CloseUI(this);
}

void SettingPanel::OnExploreBtnClick() {
    Send(AnalyticsEvents::LevelsButtonClick);
    AudioModule::Instance().PlayClick();
    UIManager::Instance().ShowUI(UIPath::ExplorePanel);
    UIManager::Instance().CloseUI(this);
}

void SettingPanel::OnMusicBtnClick() {
    AudioModule::Instance().PlayClick();
    Send(AnalyticsEvents::MusicButtonClick);
    SettingModule& settings = SettingModule::Instance();
    // The new state is the opposite of what SettingModule holds at this moment, so the switch
    // can't drift from the setting even if other code changed it while the window was open.
    // RefreshMusic reads the value back instead of assuming the flip.
    settings.SetAudioMusicState(!settings.AudioMusicState());
    RefreshMusic();
}

void SettingPanel::OnSoundBtnClick() {
    Send(AnalyticsEvents::AudioButtonClick);
    SettingModule& settings = SettingModule::Instance();
    // The setting has to change before RefreshSound, which reads it again to choose the mark.
    settings.SetAudioEffectState(!settings.AudioEffectState());
    RefreshSound();
    // After the switch, so the click is heard only when sound has just come on.
    AudioModule::Instance().PlayClick();
}

void SettingPanel::OnPrivacyPolicyBtnClick() {
    // The links only play the click and hand over to NativeUtil; the window stays open behind
    // whatever that brings up.
    AudioModule::Instance().PlayClick();
    NativeUtil::PrivacyPolicy();
}

void SettingPanel::OnTermsOfUseBtnClick() {
    AudioModule::Instance().PlayClick();
    NativeUtil::TermsOfUse();
}

void SettingPanel::OnCloseBtnClick() {
    AudioModule::Instance().PlayClick();
    UIManager::Instance().CloseUI(this);
}

} // namespace pv
