#include "ui/UIManager.h"

#include "engine/base/Log.h"
#include "engine/res/Templates.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace pv {
namespace {

constexpr Logger kLog{"UIManager"};
constexpr Vec2 kReferenceResolution{1080, 1920};
// Follow the screen's width: a taller phone shows more above and below, never less across.
constexpr float kMatchWidth = 0;

} // namespace

void UIManager::Awake() {
    SceneSingleton<UIManager>::Awake();
    if (CheckInstance() && &Instance() == this) Init();
}

void UIManager::OnInit() {
    Node* root = GetNode();
    Canvas* canvas = root->GetComponent<Canvas>();
    if (!canvas) canvas = root->AddComponent<Canvas>();
    canvas->SetReferenceResolution(kReferenceResolution);
    // Following the width, as on a phone; a window wider than the reference (a desktop) shows
    // the whole 1080 x 1920 with bars beside it, as the game screen does, so no window is cut.
    canvas->SetScaleMode(CanvasScaleMode::Fit);
    canvas->SetMatchWidthOrHeight(kMatchWidth);
    // The windows' dimmers reach on past the canvas to the window's edges.
    canvas->SetClipsToCanvas(false);
    canvas->SetSortingOrder(kDialogSortingOrder);
    m_Canvas = canvas;
    // Touches need nothing more: the pointer router casts rays into every kept node, windows
    // included, before the scene's.
}

Canvas* UIManager::GetCanvas() const {
    return m_Canvas.Get();
}

UIBase* UIManager::Registered(std::string_view PanelPath) const {
    auto it = m_UIDict.find(PanelPath);
    return it == m_UIDict.end() ? nullptr : it->second.Get();
}

UIBase* UIManager::GetUI(std::string_view PanelPath) const {
    return Registered(PanelPath);
}

UIBase* UIManager::Open(std::string_view PanelPath, const UIParams& Parm) {
    Templates& templates = Templates::Current();
    if (!templates.Has(PanelPath)) {
        kLog.Debug("no window template '{}'; nothing opened", PanelPath);
        return nullptr;
    }
    Node* node = templates.Instantiate(PanelPath, GetNode());
    if (!node) return nullptr; // the registry has said why
    node->SetAsLastSibling();
    auto* window = node->GetComponent<UIBase>();
    if (!window) {
        kLog.Debug("template '{}' has no window component on its root; nothing opened", PanelPath);
        Node::Destroy(node);
        return nullptr;
    }
    m_UIDict[std::string(PanelPath)] = window;
    window->Show(std::string(PanelPath), &Parm);
    return window;
}

void UIManager::ShowUI(std::string_view PanelPath, const UIParams& Parm) {
    Show(PanelPath, nullptr, Parm);
}

void UIManager::ShowUIAndResiterCallback(std::string_view PanelPath, const UIActions& Callbacks,
                                         const UIParams& Parm) {
    Show(PanelPath, &Callbacks, Parm);
}

void UIManager::Show(std::string_view PanelPath, const UIActions* Callbacks, const UIParams& Parm) {
    if (!Registered(PanelPath)) {
        // A registration whose window was destroyed behind our back is as good as none.
        m_UIDict.erase(std::string(PanelPath));
        UIBase* window = Open(PanelPath, Parm);
        if (!window) return;
        if (Callbacks) window->ResiterCallback(*Callbacks);
    }
    m_UIList.emplace_front(PanelPath);
}

void UIManager::RemoveFirst(std::string_view PanelPath) {
    auto it = std::find(m_UIList.begin(), m_UIList.end(), PanelPath);
    if (it != m_UIList.end()) m_UIList.erase(it);
}

void UIManager::CloseUI(std::string_view Path) {
    // Our own copy: the caller's text may live in the list or the window we are about to change.
    const std::string PanelPath(Path);
    auto it = m_UIDict.find(PanelPath);
    if (it == m_UIDict.end()) return;
    UIBase* window = it->second.Get();
    // Out of the books before the animation starts: the window's own close hooks may already open
    // the same path again.
    m_UIDict.erase(it);
    RemoveFirst(PanelPath);
    if (!window) {
        kLog.Debug("'{}' was already destroyed; its registration is dropped", PanelPath);
        return;
    }
    m_closing.erase(
        std::remove_if(m_closing.begin(), m_closing.end(), [](const ComponentRef<UIBase>& w) { return !w; }),
        m_closing.end());
    m_closing.emplace_back(window);
    window->Close();
}

void UIManager::CloseUI(UIBase* uiBase) {
    if (!uiBase) return;
    for (const std::string& path : m_UIList) {
        if (Registered(path) != uiBase) continue;
        CloseUI(std::string_view(path)); // copies the path before it edits the list
        return;
    }
}

void UIManager::HideUI(std::string_view PanelPath) {
    UIBase* window = Registered(PanelPath);
    if (!window) return;
    window->GetNode()->SetActive(false);
    RemoveFirst(PanelPath);
}

void UIManager::CloseAllUI() {
    // The objects go at the end of the frame; their animations stop now, or one ending in this
    // frame would still run the window's hooks after the sweep.
    const auto sweep = [](UIBase& window) {
        window.StopAnimations();
        Node::Destroy(window.GetNode());
    };
    for (const auto& [path, ref] : m_UIDict) {
        if (UIBase* window = ref.Get())
            sweep(*window);
        else
            kLog.Debug("'{}' was already destroyed; skipped", path);
    }
    for (const ComponentRef<UIBase>& ref : m_closing)
        if (UIBase* window = ref.Get()) sweep(*window);
    m_closing.clear();
    m_UIList.clear();
    m_UIDict.clear();
}

UIBase* UIManager::GetLastOpenUI() const {
    // A path opened twice and closed once leaves a second mention with no window behind it;
    // passing over it keeps the back key working on the window below.
    for (const std::string& path : m_UIList)
        if (UIBase* window = Registered(path)) return window;
    return nullptr;
}

bool UIManager::IsOpenDailogOrPanel() const {
    return std::any_of(m_UIList.begin(), m_UIList.end(), [this](const std::string& path) {
        const UIBase* window = Registered(path);
        return window && window->GetNode()->ActiveSelf();
    });
}

void UIManager::SceneChanged() {
    // The root is a screen-space canvas drawn straight into the window, so a new scene brings no
    // camera to re-bind it to; only the old scene's windows have to go.
    CloseAllUI();
}

} // namespace pv
