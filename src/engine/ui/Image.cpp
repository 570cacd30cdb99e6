/*
 * Turns a sprite and its display settings into quads. Setters store a value and mark the mesh
 * dirty; on the next build DrawRect picks the area and the image type picks the routine that fills
 * it. Those routines work in fractions of that area, with (0, 0) at the bottom left and (1, 1) at
 * the top right, and positions and texture coordinates are derived from the fractions. The fill
 * method has to be set before the origin, since changing the method resets the origin.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// A point on the edge of the square [0, 1]^2 seen from its centre at `radians`.
Vec2 SquareEdge(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    // Dividing by the larger component pushes the point out to the square's edge: 0 radians gives
    // (1, 0.5), and 45 degrees gives the corner (1, 1). The larger one is at least about 0.707, so
    // the division cannot be by zero.
    const float m = std::max(std::fabs(c), std::fabs(s));
    return {0.5f + 0.5f * c / m, 0.5f + 0.5f * s / m};
}

float OriginAngle(int origin) {
    switch (origin) {
    case 1:
        return 0; // right
    case 2:
        return kPi / 2; // top
    case 3:
        return kPi; // left
    default:
        return -kPi / 2; // bottom
    }
}

} // namespace

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
    if (sprite == m_sprite) return;
    m_sprite = std::move(sprite);
    SetVerticesDirty();
}

void Image::SetType(Type type) {
    m_type = type;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
    m_fillMethod = method;
    // The same number names a different side under another method (1 is right for Horizontal but
    // top for Vertical), so the old origin is not carried over.
    m_fillOrigin = 0;
    SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
    const int count = m_fillMethod == FillMethod::Radial360 ? 4 : 2;
    m_fillOrigin = origin >= 0 && origin < count ? origin : 0;
    SetVerticesDirty();
}

void Image::SetFillClockwise(bool clockwise) {
    m_fillClockwise = clockwise;
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
    // NaN is the one value that differs from itself. It becomes 0 here, because clamp would let it
    // through and it would then compare unequal on every call.
    const float a = std::clamp(amount == amount ? amount : 0.0f, 0.0f, 1.0f);
    if (a == m_fillAmount) return;
    m_fillAmount = a;
    SetVerticesDirty();
}

void Image::SetPreserveAspect(bool preserve) {
    m_preserveAspect = preserve;
    SetVerticesDirty();
}

void Image::SetFillCenter(bool fill) {
    m_fillCenter = fill;
    SetVerticesDirty();
}

void Image::SetNativeSize() {
    if (!m_sprite || !GetNode()) return;
    GetNode()->SetSize(m_sprite->Size());
    SetVerticesDirty();
}

const std::string* Image::MissingPicture() const {
    // The pointer leads into the sprite, so it is good only while that sprite is alive.
    return m_sprite && m_sprite->IsMissing() ? &m_sprite->name : nullptr;
}

Rect Image::DrawRect() const {
    Rect r = GetNode()->LocalRect();
    // A sliced image always fills the whole rect, since its borders are what keep the frame from
    // stretching.
    if (!m_preserveAspect || !m_sprite || m_type == Type::Sliced) return r;
    const Vec2 size = m_sprite->Size();
    if (size.x <= 0 || size.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float spriteRatio = size.x / size.y, rectRatio = r.width / r.height;
    const Vec2 pivot = GetNode()->pivot;
    // The sprite is relatively wider than the rect, so width is the limit and height shrinks;
    // otherwise it is the reverse. A square sprite in a 200 by 100 rect gets w = 100, and a pivot
    // of 0.5 moves x by 50 to centre it.
    if (spriteRatio > rectRatio) {
        const float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        const float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

UIVertex Image::At(Rect r, Vec2 f) const {
    // Without a sprite the vertical texture coordinate runs opposite to the fraction: the bottom
    // edge gets 1 and the top edge 0.
    const Vec2 uv = m_sprite ? m_sprite->Uv(f) : Vec2{f.x, 1 - f.y};
    return {{r.x + f.x * r.width, r.y + f.y * r.height}, VertexColor(), uv};
}

void Image::OnPopulateMesh(Mesh& mesh) {
    const Rect r = DrawRect();
    if (r.width <= 0 || r.height <= 0) return;
    switch (m_type) {
    case Type::Simple:
        Simple(mesh, r);
        break;
    case Type::Sliced:
        Sliced(mesh, r);
        break;
    case Type::Filled:
        Filled(mesh, r);
        break;
    }
}

void Image::Simple(Mesh& mesh, Rect r) const {
    mesh.AddQuad(At(r, {0, 1}), At(r, {1, 1}), At(r, {1, 0}), At(r, {0, 0}));
}

void Image::Sliced(Mesh& mesh, Rect r) const {
    // Without borders there is nothing to slice, and the size check also guards the divisions by
    // the sprite's width and height below.
    if (!m_sprite || !m_sprite->border.Any() || m_sprite->rect.width <= 0 || m_sprite->rect.height <= 0) {
        Simple(mesh, r);
        return;
    }
    const SpriteBorder& b = m_sprite->border;
    const float ppu = m_sprite->pixelsPerUnit > 0 ? m_sprite->pixelsPerUnit : 1;
    float left = b.left / ppu, right = b.right / ppu, bottom = b.bottom / ppu, top = b.top / ppu;
    // A rect smaller than its frame shrinks the frame instead of turning it inside out.
    if (left + right > r.width) {
        // Both sides shrink by one factor and keep their proportion: borders of 30 and 10 in a
        // width of 20 give k = 0.5, so 15 and 5.
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height) {
        const float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float sw = m_sprite->rect.width, sh = m_sprite->rect.height;
    const float px[4] = {0, left / r.width, 1 - right / r.width, 1};
    const float py[4] = {0, bottom / r.height, 1 - top / r.height, 1};
    // Texture cuts use the border in sprite pixels, not the shrunken one, so a squeezed frame
    // still shows its whole border art.
    const float ux[4] = {0, b.left / sw, 1 - b.right / sw, 1};
    const float uy[4] = {0, b.bottom / sh, 1 - b.top / sh, 1};
    const Rgba8 color = VertexColor();
    auto vertex = [&](int i, int j) {
        return UIVertex{{r.x + px[i] * r.width, r.y + py[j] * r.height}, color, m_sprite->Uv({ux[i], uy[j]})};
    };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !m_fillCenter) continue;
            // Skips cells with no area, such as the left column when the left border is 0 or the
            // middle column when the borders take up the full width.
            if (px[i + 1] <= px[i] || py[j + 1] <= py[j]) continue;
            mesh.AddQuad(vertex(i, j + 1), vertex(i + 1, j + 1), vertex(i + 1, j), vertex(i, j));
        }
}

void Image::Filled(Mesh& mesh, Rect r) const {
    const float f = m_fillAmount;
    if (f <= 0) return;
    if (m_fillMethod == FillMethod::Radial360) {
        Radial(mesh, r);
        return;
    }
    float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    if (m_fillMethod == FillMethod::Horizontal) {
        // An amount of 0.4 from the right covers 0.6 to 1. The texture is cut along with the rect,
        // so the picture is revealed rather than squeezed.
        if (m_fillOrigin == static_cast<int>(OriginHorizontal::Right))
            x0 = 1 - f;
        else
            x1 = f;
    } else {
        if (m_fillOrigin == static_cast<int>(OriginVertical::Top))
            y0 = 1 - f;
        else
            y1 = f;
    }
    mesh.AddQuad(At(r, {x0, y1}), At(r, {x1, y1}), At(r, {x1, y0}), At(r, {x0, y0}));
}

void Image::Radial(Mesh& mesh, Rect r) const {
    // Four quarter pieces around the centre, each from an edge midpoint past a corner to the next
    // midpoint; the last one reached is cut where the sweep ends.
    const float start = OriginAngle(m_fillOrigin);
    // Angles grow counter-clockwise, so a clockwise sweep runs them backwards.
    const float dir = m_fillClockwise ? -1.0f : 1.0f;
    auto edge = [&](float t) { return SquareEdge(start + dir * t * 2 * kPi); };
    const UIVertex centre = At(r, {0.5f, 0.5f});
    for (int k = 0; k < 4; ++k) {
        const float t0 = k * 0.25f;
        // With an amount of 0.4, the first piece is whole, the second runs from 0.25 to 0.4, and
        // the loop stops at 0.5.
        if (m_fillAmount <= t0) break;
        const float t1 = std::min(m_fillAmount, t0 + 0.25f);
        const UIVertex a = At(r, edge(t0));
        const UIVertex e = At(r, edge(t1));
        // A corner lies an eighth of a turn after each midpoint. A piece that passes it needs it
        // as a vertex, or the edge would cut straight across the corner: 0.4 is past 0.375, so
        // that piece includes it.
        if (t1 > t0 + 0.125f)
            mesh.AddQuad(centre, a, At(r, edge(t0 + 0.125f)), e);
        else
            mesh.AddQuad(centre, a, e, e);
    }
}

} // namespace pv
