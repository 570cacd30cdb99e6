#pragma once
// The message toast: a rounded, see-through panel with one line of text that floats up 300 units
// while it fades to 0.4 over 1.3 s, and is gone 1.4 s after it appeared. Made from the template
// "Prefabs/MessagePanel" by GameManager::ShowMessage; each toast runs on its own timer.
//
// The template has its own root canvas drawn above the windows' root, so a toast raised from a
// window (a purchase, an advertisement that is not ready) shows on top of it. It never takes a touch.

#include "engine/scene/Component.h"
#include "engine/time/Routine.h"

#include <memory>
#include <string>

namespace pv {

class CanvasGroup;
class Font;
class Templates;
class Text;

class MessagePanel : public Component {
public:
    static constexpr const char* Path = "Prefabs/MessagePanel";
    static constexpr float kRiseTo = 300.0f; // local y the panel floats up to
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
    Routine DestroyLater();
};

} // namespace pv
