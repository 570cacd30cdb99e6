/*
 * Fills in sprite descriptions and converts their pixel rectangles to canvas units and texture
 * coordinates; the other factories all end in Create, which leaves pixelsPerUnit at its default of
 * 1.
 */
#include "engine/render/Sprite.h"

#include "engine/res/Resources.h"

namespace pv {

std::shared_ptr<const Sprite> Sprite::Create(std::string name, TextureId texture, PixelSize textureSize,
                                             Rect rect, SpriteBorder border,
                                             std::shared_ptr<const void> owner) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->texture = texture;
    s->textureSize = textureSize;
    s->rect = rect;
    s->border = border;
    s->owner = std::move(owner);
    return s;
}

std::shared_ptr<const Sprite> Sprite::Whole(std::string name, TextureId texture, PixelSize textureSize,
                                            std::shared_ptr<const void> owner) {
    const Rect all{0, 0, static_cast<float>(textureSize.width), static_cast<float>(textureSize.height)};
    return Create(std::move(name), texture, textureSize, all, {}, std::move(owner));
}

std::shared_ptr<const Sprite> Sprite::FromTexture(std::shared_ptr<const Texture> texture, std::string name) {
    if (!texture) return Missing(std::move(name));
    // The id and size are read first, because the pointer is moved into Whole as the sprite's
    // owner and is empty afterwards.
    const TextureId id = texture->Id();
    const PixelSize size{texture->Width(), texture->Height()};
    return Whole(std::move(name), id, size, std::move(texture));
}

std::shared_ptr<const Sprite> Sprite::Missing(std::string name) {
    // A missing picture still has a size, so layouts built around it keep their shape.
    return Create(std::move(name), 0, {}, {0, 0, 64, 64});
}

Vec2 Sprite::Size() const {
    // Zero or less counts as 1, which avoids dividing by zero; a rect 128 wide at 2 gives 64
    // units.
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    return {rect.width / ppu, rect.height / ppu};
}

Vec2 Sprite::Uv(Vec2 fraction) const {
    if (textureSize.width <= 0 || textureSize.height <= 0) return {fraction.x, 1 - fraction.y};
    const float tw = static_cast<float>(textureSize.width), th = static_cast<float>(textureSize.height);
    // Fractions run y up but texture rows run down, hence 1 - y: for a rect at y 64, 64 high, in a
    // texture 256 high, fraction 0 gives 128 / 256 = 0.5 and fraction 1 gives 0.25.
    return {(rect.x + fraction.x * rect.width) / tw, (rect.y + (1 - fraction.y) * rect.height) / th};
}

} // namespace pv
