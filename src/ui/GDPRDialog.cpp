/*
 * Builds the consent dialog and stores the player's answer. The active flag of the tick node is
 * the only record of the choice while the dialog is open: the change button flips it and the
 * confirm button reads it. Nothing is stored until confirm is tapped.
 */
#include "ui/GDPRDialog.h"

#include "engine/res/Templates.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"
#include "services/GDPRConsent.h"
#include "text/LocalizationKeys.h"
#include "ui/MenuFrame.h"
#include "ui/UIManager.h"
#include "ui/ViewBuilder.h"

namespace pv {
namespace {

using V = ViewBuilder;

constexpr Vec2 kPanelSize{900, 1000};
constexpr Color kInk = Color::Rgba8(0x5A, 0x2D, 0x5C);
constexpr Color kBox = Color::Rgba8(0xF6, 0xE6, 0xF0);

Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    MenuFrame frame =
        MenuFrame::Build("GDPRDialog", parent, font, kPanelSize, LocalizationKeys::PrivacyTitle);
    auto* dialog = frame.root->AddComponent<GDPRDialog>();
    dialog->SetContent(frame.panel);
    dialog->ShowType = PanelShowType::Largen;
    // The player answers before going on: neither the back key nor a close button dismisses it.
    dialog->EscapeType = WindowEscapeType::None;
    frame.close->SetActive(false);
    Node* p = frame.panel;

    Node* textBox = V::Place("Text", p, {0, 150}, {760, 420});
    Text* text = V::Label("Body", textBox, font, 42, "", kInk, /*wrap=*/true);
    V::Localized(text, LocalizationKeys::PrivacyText);

    Node* change = V::Place("ChangeConsentButton", p, {0, -150}, {760, 120});
    // Alpha 1 of 255 is all but invisible, yet it gives the button a surface over the whole row,
    // so a tap on the caption works as well as one on the box.
    V::Paint(change, Color::Rgba8(0xFF, 0xFF, 0xFF, 0x01), true);
    change->AddComponent<Button>();
    // In a row reaching 380 to each side, the box covers -368 to -272 and the caption -240 to 360,
    // leaving 32 between them.
    Node* box = V::Place("Box", change, {-320, 0}, {96, 96});
    V::Picture(box, "white_rounded", kBox, kBox);
    Image* tick = V::Icon("FillObj", box, "check", {84, 84}, {}, Color::Rgba8(0x5C, 0xC4, 0x6A));
    // Empty until the player ticks it: consent is something they give, not something they fail to
    // take back.
    tick->GetNode()->SetActive(false);
    Node* captionBox = V::Place("CaptionBox", change, {60, 0}, {600, 110});
    Text* caption = V::Label("Caption", captionBox, font, 42, "", kInk);
    caption->SetAlignment(TextAnchor::MiddleLeft);
    V::Localized(caption, LocalizationKeys::PersonalisedAds);

    Node* confirm = MenuFrame::CaptionButton("ConfirmButton", p, font, {0, -360}, {480, 140}, "button_green",
                                             LocalizationKeys::Confirm, 56);
    dialog->ConfirmButton = confirm->GetComponent<Button>();
    dialog->ChangeConsentButton = change->GetComponent<Button>();
    dialog->FillObj = tick->GetNode();
    return frame.root;
}

} // namespace

void GDPRDialog::Register(Templates& templates, std::shared_ptr<Font> font) {
    // The lambda shares ownership of the font, which therefore lasts for every later opening.
    templates.Register(Path, [font](Node* parent) { return Build(parent, font); });
}

void GDPRDialog::Start() {
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::ShowGDPRPanel);
    if (Button* b = ChangeConsentButton.Get())
        b->onClick.AddListener([this] {
            // ActiveSelf is the tick's own flag, whatever the state of its parents, so each tap
            // inverts exactly what the last one set.
            if (Node* tick = FillObj.Get()) tick->SetActive(!tick->ActiveSelf());
        });
    if (Button* b = ConfirmButton.Get())
        b->onClick.AddListener([this] {
            const Node* tick = FillObj.Get();
            // A missing tick node counts as no consent.
            const bool consent = tick && tick->ActiveSelf();
            GDPRConsent::Instance().SetConsentState(consent);
            // The answer is stored before the dialog closes, and the event after it uses the local
            // `consent`, needing nothing from the dialog.
            UIManager::Instance().CloseUI(this);
            AnalyticsManager::Instance().SendEvent(AnalyticsEvents::GDPRStateChange,
                                                   consent ? "True" : "False");
        });
}

} // namespace pv
