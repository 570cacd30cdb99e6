#pragma once
// The base of every window. A window is a template whose root carries a UIBase-derived component;
// the window manager makes it, calls Show, and later Close. UIBase plays the show and close
// animation the template picked and the window sounds, and tells the derived window when each
// stage is reached through the five hooks, which do nothing here.
//
//     class ShopPanel : public UIBase {
//     protected:
//         void OnShow(const UIParams& Parm) override { ... }   // before anything else in Show
//         void OnClose(Sequence& sequence) override { ... }    // may add steps of its own
//         void OnCloseOver() override { ... }                  // just before the object goes
//     };
//
// A window is a fresh instance every time it opens, so nothing of one opening survives into the
// next.

#include "engine/scene/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "ui/Base.h"
#include "ui/UIType.h"

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace pv {

class CanvasGroup;

// What an opener hands a window: values of any type, in the order that window expects.
using UIParams = std::vector<std::any>;
// Callbacks an opener leaves with a window, for the window to call when it sees fit.
using UIAction = std::function<void()>;
using UIActions = std::vector<UIAction>;

class UIBase : public Base {
public:
    // Set by the template.
    WindowEscapeType EscapeType = WindowEscapeType::None;
    PanelShowType ShowType = PanelShowType::None;
    UIType UiType = UIType::Dialog;
    // The path the window was opened under; empty until Show.
    std::string PanelPath;

    // The part the animations move, scale and fade. A window without one appears and goes at once.
    Node* GetContent() const { return m_Content.Get(); }
    void SetContent(Node* content) { m_Content = content; }

    // Hands over the arguments (null skips OnShow), plays "dialog_show", activates the window and
    // starts its show animation; OnShowOver follows when that ends, or at once without one.
    void Show(std::string Path, const UIParams* Parm);
    void ResiterCallback(const UIActions& Callbacks) { OnResiterCallback(Callbacks); }
    // Starts the close animation (with "dialog_close") and destroys the window's object when it
    // ends; a window without one goes at once and silently. A second call does nothing.
    void Close();
    bool IsClosing() const { return m_closing; }
    // Stops the show or close animation where it is, without its hooks: for a window swept away
    // with everything else, whose animation must not end after it is gone.
    void StopAnimations();

protected:
    UIBase() = default;

    virtual void OnShow(const UIParams& /*Parm*/) {}
    virtual void OnClose(Sequence& /*sequence*/) {}
    virtual void OnResiterCallback(const UIActions& /*Callbacks*/) {}
    virtual void OnShowOver() {}
    virtual void OnCloseOver() {}

    NodeRef m_Content;

private:
    void DoShow();
    void DoClose();
    // The opacity group on the window's root that the fades drive; made when the template has none.
    CanvasGroup* EnsureGroup();
    // The content's end values for the close animation, put into `sequence`.
    void AppendClose(Sequence& sequence, Node& content, CanvasGroup& group) const;

    TweenPtr m_showTween;
    TweenPtr m_closeTween;
    bool m_closing = false;
};

} // namespace pv
