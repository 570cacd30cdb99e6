#pragma once
// The message toast: a rounded, see-through panel with its text that floats up while it fades to
// 0.4 over 1.3 s, and is gone 1.4 s after it appeared. Made from the template
// "Prefabs/MessagePanel" by GameManager::ShowMessage; each toast runs on its own timer.
//
// Toasts live in a band of their own at the top of the screen, above every window's panel
// (WindowFrame keeps panels below kBandBottom), so a toast raised from a window (a purchase, an
// advertisement that is not ready) never covers the window's own text. A text too long for one
// line wraps into lines of about equal length within the screen, never leaving a word or a
// character alone on the last line; the panel grows upwards with it.
//
// The template has its own root canvas drawn above the windows' root. It never takes a touch.

#include "engine/scene/Component.h"
#include "engine/time/Routine.h"

#include <memory>
#include <string>

namespace pv {

class CanvasGroup;
class Font;
class Node;
class Templates;
class Text;

class MessagePanel : public Component {
public:
    static constexpr const char* Path = "Prefabs/MessagePanel";
    // The panel's lower edge starts here (local y of the toast canvas, 1080 x 1920 centred) and
    // rises by kRise.
    static constexpr float kBandBottom = 690.0f;
    static constexpr float kRise = 90.0f;
    static constexpr float kRiseTo = kBandBottom + kRise;
    // The widest panel: the screen less a margin on each side.
    static constexpr float kMaxWidth = 1000.0f;
    static constexpr float kRiseSeconds = 1.3f;
    static constexpr float kFadeTo = 0.4f;
    static constexpr float kLifeSeconds = 1.4f;

    // Set by the template.
    ComponentRef<Text> MessageText;
    ComponentRef<CanvasGroup> Group;

    // Shows the text and starts the rise, the fade and the timer that takes the toast away.
    void Show(std::string Str);

    // Registers the toast template; its text uses `font` (without one it draws nothing).
    static void Register(Templates& templates, std::shared_ptr<Font> font);

private:
    // Sizes the panel to its text: one line when it fits, else balanced lines within kMaxWidth.
    static void Fit(Text& text, Node& panel);
    Routine DestroyLater();
};

} // namespace pv
