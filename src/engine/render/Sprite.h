#pragma once
// A picture to draw: a rectangle of a renderer texture (a whole loaded picture or one place in a
// texture atlas), with an optional nine-slice border. Images hold sprites by shared pointer; the
// `owner` keeps whatever owns the texture alive as long as a sprite points into it.
//
//     auto icon = Sprite::FromTexture(Resources::Current().LoadTexture(key), key); // missing: a checker
//     auto face = Sprite::Create("CardIcon/0/1", id, {256, 256}, {0, 0, 256, 256});
//     auto frame = Sprite::Create("frame", id, {64, 64}, {0, 0, 64, 64}, {16, 16, 16, 16});
//     image->SetSprite(icon);
//
// Pixel rectangles are measured from the texture's top-left corner, y down, like the pixel rows.
// A sprite without a texture (id 0 or no size) is a missing picture: the scene renderer draws a
// checker in its place and says so once in the log.

#include "engine/base/Math.h"
#include "platform/Renderer.h"

#include <memory>
#include <string>

namespace pv {

class Texture; // engine/res/Resources.h

// Widths of the fixed edges of a nine-slice picture, in pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const SpriteBorder&) const = default;
    constexpr bool Any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

struct Sprite {
    std::string name;
    TextureId texture = 0;
    PixelSize textureSize;
    Rect rect;               // pixels in the texture, from its top-left corner, y down
    SpriteBorder border;     // pixels
    float pixelsPerUnit = 1; // texture pixels per canvas unit
    std::shared_ptr<const void> owner;

    static std::shared_ptr<const Sprite> Create(std::string name, TextureId texture, PixelSize textureSize,
                                                Rect rect, SpriteBorder border = {},
                                                std::shared_ptr<const void> owner = {});
    // The whole texture.
    static std::shared_ptr<const Sprite> Whole(std::string name, TextureId texture, PixelSize textureSize,
                                               std::shared_ptr<const void> owner = {});
    // The whole of a loaded picture, keeping it alive; a missing one (null) gives Missing(name).
    static std::shared_ptr<const Sprite> FromTexture(std::shared_ptr<const Texture> texture,
                                                     std::string name);
    // Stands for a picture that could not be loaded; drawn as the placeholder checker.
    static std::shared_ptr<const Sprite> Missing(std::string name);

    bool IsMissing() const { return texture == 0 || textureSize.width <= 0 || textureSize.height <= 0; }
    // Size in canvas units.
    Vec2 Size() const;
    // Texture coordinates of a point given as fractions of the sprite's rect from its bottom-left
    // corner, y up (the way meshes are laid out).
    Vec2 Uv(Vec2 fraction) const;
};

} // namespace pv
