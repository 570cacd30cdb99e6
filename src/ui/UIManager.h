#pragma once
// Opens and closes the game's windows by template path. Every window sits under one screen-space
// root (a 1080 x 1920 canvas that follows the screen's width), made on first use and kept across
// scene loads, so windows draw above the scene and take touches before it.
//
//     UIManager::Instance().ShowUI(UIPath::ShopPanel);
//     UIManager::Instance().ShowUI(UIPath::CashRewardPanel, {true});
//     UIManager::Instance().CloseUI(this);   // a window closing itself
//
// The registry holds each open window under its path from ShowUI until a CloseUI or CloseAllUI
// takes it out; a window playing its close animation is no longer in it, so the same path can
// open again at once. The order list keeps the paths most recent first (the back key acts on the
// front one). A path opened twice stands twice in it, with one window behind both.

#include "engine/scene/Node.h"
#include "services/SceneSingleton.h"
#include "ui/UIBase.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class Canvas;

class UIManager : public SceneSingleton<UIManager> {
public:
    // A manager placed by a scene builder rather than made by Instance still gets its root.
    void Awake() override;
    void OnInit() override;

    // Opens the window of the template at `PanelPath`, or, when it is open already, only brings
    // its path to the front of the order. A path without a usable template opens nothing (one log
    // line) and leaves the order alone.
    void ShowUI(std::string_view PanelPath, const UIParams& Parm = {});
    // As ShowUI; a newly made window also receives `Callbacks`, after its Show.
    void ShowUIAndResiterCallback(std::string_view PanelPath, const UIActions& Callbacks,
                                  const UIParams& Parm = {});
    // The window registered under the path, or null.
    UIBase* GetUI(std::string_view PanelPath) const;
    // Starts the window's close and takes it out of the registry and its path (the front
    // occurrence) out of the order at once. Not open: nothing.
    void CloseUI(std::string_view PanelPath);
    // Closes a window given by its component; one whose path is not in the order (hidden) stays.
    void CloseUI(UIBase* uiBase);
    // Deactivates the window and takes its path out of the order; it stays registered.
    void HideUI(std::string_view PanelPath);
    // Destroys every window at once: no animation, no sound, no OnCloseOver. Windows still playing
    // their close animation go too.
    void CloseAllUI();
    // The most recently opened window still registered, or null.
    UIBase* GetLastOpenUI() const;
    // Whether a window in the order is showing (its own object active).
    bool IsOpenDailogOrPanel() const;
    // Called by the scene loader after every load: the old scene's windows go.
    void SceneChanged();

    // The root's canvas, with its scaler.
    Canvas* GetCanvas() const;

    // The root canvas's place among the root canvases. Equal orders draw the kept ones above the
    // scene's, and among kept ones the later-made above, so windows cover the scene and a toast
    // made later covers the windows.
    static constexpr int kDialogSortingOrder = 0;

private:
    // Makes, registers and shows a window; null when the path has no usable template.
    UIBase* Open(std::string_view PanelPath, const UIParams& Parm);
    // ShowUI with or without callbacks for a new window.
    void Show(std::string_view PanelPath, const UIActions* Callbacks, const UIParams& Parm);
    UIBase* Registered(std::string_view PanelPath) const;
    void RemoveFirst(std::string_view PanelPath);

    ComponentRef<Canvas> m_Canvas;
    std::map<std::string, ComponentRef<UIBase>, std::less<>> m_UIDict;
    std::deque<std::string> m_UIList;
    // Closed windows still animating out: out of the registry, but a scene change takes them too.
    std::vector<ComponentRef<UIBase>> m_closing;
};

} // namespace pv
