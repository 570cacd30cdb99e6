#include "ui/TextCalPositionUtil.h"

#include "engine/base/Utf8.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"

namespace pv {

// The engine lays text out per code point with one quad per drawn character, already in the
// element's own units, so no canvas scale has to be taken out here.
Vec3 TextCalPositionUtil::GetPosAtText(Canvas* /*canvas*/, Text* text, int charIndex) {
    if (!text) return {};
    Node* node = text->GetNode();
    Vec2 local{0, 0};
    const auto length = static_cast<int>(utf8::Length(text->GetText()));
    if (charIndex > 0 && charIndex <= length) {
        const int quad = text->QuadOfChar(static_cast<std::size_t>(charIndex - 1));
        const TextLayout& layout = text->Layout();
        if (quad >= 0 && static_cast<std::size_t>(quad) < layout.quads.size())
            local = layout.quads[static_cast<std::size_t>(quad)].rect.Center();
    }
    const Vec2 world = node->LocalToWorld(local);
    return {world.x, world.y, node->WorldPosition().z};
}

Vec3 TextCalPositionUtil::GetPosAtText(Canvas* canvas, Text* text, std::string_view strFragment) {
    if (!text) return {};
    const std::string& whole = text->GetText();
    const std::size_t at = strFragment.empty() ? std::string::npos : whole.find(strFragment);
    if (at == std::string::npos) {
        const Vec2 origin = text->GetNode()->LocalToWorld({0, 0});
        return {origin.x, origin.y, text->GetNode()->WorldPosition().z};
    }
    const auto first = static_cast<int>(utf8::Length(std::string_view(whole).substr(0, at))) + 1;
    const int last = first + static_cast<int>(utf8::Length(strFragment)) - 1;
    const Vec3 a = GetPosAtText(canvas, text, first);
    const Vec3 b = GetPosAtText(canvas, text, last);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

} // namespace pv
