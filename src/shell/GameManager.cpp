#include "shell/GameManager.h"

#include "audio/AudioModule.h"
#include "economy/DBManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/res/Templates.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "platform/HostFacilities.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "services/TimeUtil.h"
#include "shell/GameSceneManager.h"
#include "shell/MessagePanel.h"
#include "text/LocalizationManager.h"
#include "ui/UIManager.h"

#include <charconv>
#include <optional>

namespace pv {
namespace {

constexpr Logger kLog{"GameManager"};

// The first-launch moment, or none when the record is missing or is not a date value.
std::optional<DateTime> FirstOpen() {
    const std::string text = PlayerPrefsUtil::GetString(GameDefine::AppFirstOpen);
    if (text.empty()) return std::nullopt;
    std::int64_t binary = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), binary);
    std::optional<DateTime> moment;
    if (ec == std::errc() && end == text.data() + text.size()) moment = DateTime::FromBinary(binary);
    if (!moment) kLog.Error("first-launch record '{}' is not a date value; taken as the first day", text);
    return moment;
}

} // namespace

GameManager* GameManager::Instance() {
    return s_instance.Get();
}

void GameManager::Awake() {
    if (GameManager* existing = s_instance.Get(); existing && existing != this) {
        // One per run: a start-up scene built a second time must not take over the first one's record.
        kLog.Error("a second GameManager on '{}' removes itself", GetNode()->Name());
        Node::Destroy(GetNode());
        return;
    }
    s_instance = this;
    // A puzzle needs no more than 60 frames a second; without vertical sync the loop paces itself.
    if (m_host) {
        m_host->SetVSyncCount(0);
        m_host->SetTargetFrameRate(kTargetFrameRate);
    }
    // It outlives the loading scene: the game scene reads it after the switch.
    GetNode()->DontDestroyOnLoad();
}

void GameManager::OnDestroy() {
    // A destroyed component no longer answers through its handle: another live one means this was
    // a second instance removing itself.
    if (s_instance.Get()) return;
    s_instance = ComponentRef<GameManager>();
    // The application is ending: nothing more will be written to the level database.
    if (DBManager::CheckInstance()) DBManager::Instance().CloseDB();
}

void GameManager::Init() {
    Init(TimeUtil::UtcNow());
}

void GameManager::Init(DateTime utcNow) {
    if (!PlayerPrefsUtil::GetString(GameDefine::AppFirstOpen).empty()) return;
    IsGuide = true;
    PlayerPrefsUtil::SetString(GameDefine::AppFirstOpen, std::to_string(utcNow.ToBinary()));
    PlayerPrefsUtil::SetString(GameDefine::AppFirstInstallVersion,
                               m_host ? m_host->AppVersion() : std::string());
    PlayerPrefsUtil::SetInt(GameDefine::AppFirstInstallBalanceVersion, kFirstInstallBalanceVersion);
    kLog.Debug("first launch recorded");
}

bool GameManager::IsFirstDayLogin() const {
    return IsFirstDayLogin(TimeUtil::UtcNow());
}

bool GameManager::IsFirstDayLogin(DateTime utcNow) const {
    const std::optional<DateTime> firstOpen = FirstOpen();
    if (!firstOpen) return true;
    // The whole date, not the day of the year alone: a year later is not the first day again.
    return firstOpen->Date() == utcNow.Date();
}

void GameManager::Update() {
    if (Engine::Current().GetInput().BackKeyDown()) OnBackKey();
}

void GameManager::OnBackKey() {
    AudioModule::Instance().PlayAudioEffect("click");
    UIBase* window = UIManager::Instance().GetLastOpenUI();
    if (!window) {
        const std::string& scene = GameSceneManager::Instance().GetCurrentSceneName();
        if (scene == GameSceneManager::LoadingScene || scene == GameSceneManager::HomeScene) {
            if (m_host)
                m_host->Quit();
            else
                kLog.Error("back key: no host to quit");
            return;
        }
        EventManager::Instance().TriggerEvent(EventName::UI_EVENT_BACK_ESCAPE);
        return;
    }
    // A window that keeps itself open also keeps the back key from the windows below it.
    if (window->EscapeType == WindowEscapeType::Close) UIManager::Instance().CloseUI(window);
}

void GameManager::ShowLocalizedMessage(const char* key) {
    GameManager* manager = Instance();
    if (!manager) return;
    manager->ShowMessage(LocalizationManager::Instance().GetValue(key).value_or(key));
}

void GameManager::ShowMessage(std::string Str) {
    Node* parent = GetNode()->Parent();
    // The same text again (a button tapped twice) replaces the toast still saying it: two equal
    // toasts a little apart would draw one text over the other. Without a parent the toasts are
    // made at the active scene's root.
    const Node& home = parent ? *parent : Engine::Current().Scenes().ActiveScene().Root();
    for (const auto& child : home.Children()) {
        const MessagePanel* shown = child->GetComponent<MessagePanel>();
        const Text* text = shown ? shown->MessageText.Get() : nullptr;
        if (text && !child->IsDestroying() && text->GetText() == Str) Node::Destroy(child.get());
    }
    Node* toast = Templates::Current().Instantiate(MessagePanel::Path, parent);
    if (!toast) return; // the registry said why
    toast->SetLocalPosition({0, 0, 0});
    toast->localRotationZ = 0;
    toast->localScale = {1, 1, 1};
    auto* panel = toast->GetComponent<MessagePanel>();
    if (!panel) {
        kLog.Error("'{}' has no MessagePanel on its root; message '{}' not shown", MessagePanel::Path, Str);
        Node::Destroy(toast);
        return;
    }
    panel->Show(std::move(Str));
}

} // namespace pv
