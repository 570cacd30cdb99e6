#pragma once
// A short-lived label that floats over a screen (points won, cash added): a new node beside the
// template's model, sized like it and written in the look of the model's first text, with a fade
// group the caller's tween runs down. It takes no taps.
//
//     if (auto label = FloatingLabel::Make("Points", area, *model, from, "+120"))
//         Tweens::Fade(label.fade, 0.0f, 0.6f);

#include "engine/base/Math.h"

#include <string>

namespace pv {

class CanvasGroup;
class Node;

struct FloatingLabel {
    Node* node = nullptr;
    CanvasGroup* fade = nullptr;

    explicit operator bool() const { return node != nullptr; }

    // Nothing is made when the model holds no text or `parent` is null.
    static FloatingLabel Make(const std::string& name, Node* parent, const Node& model, Vec3 at,
                              const std::string& text);
};

} // namespace pv
