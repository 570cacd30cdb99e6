#include "engine/render/SceneRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace pv {
namespace {
constexpr Logger kLog{"SceneRenderer"};

PixelRect Intersect(PixelRect a, PixelRect b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Empty(PixelRect r) {
    return r.width <= 0 || r.height <= 0;
}

// The pixel box around a local rect seen through `m`.
PixelRect PixelBox(const Affine2D& m, Rect r) {
    const Vec2 c[4] = {m.Apply(r.Min()), m.Apply({r.x + r.width, r.y}), m.Apply(r.Max()),
                       m.Apply({r.x, r.y + r.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Round inwards by a hair so a mask exactly on pixel edges does not grow by a pixel.
    const int ix0 = static_cast<int>(std::floor(x0 + 0.001f)),
              iy0 = static_cast<int>(std::floor(y0 + 0.001f));
    const int ix1 = static_cast<int>(std::ceil(x1 - 0.001f)), iy1 = static_cast<int>(std::ceil(y1 - 0.001f));
    return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

} // namespace

SceneRenderer::SceneRenderer(Renderer& renderer) : m_renderer(renderer) {}

SceneRenderer::~SceneRenderer() {
    m_renderer.DestroyTexture(m_checker);
}

TextureId SceneRenderer::Checker() {
    if (m_checker != 0) return m_checker;
    constexpr int kSize = 16, kCell = 4;
    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kSize + x) * 4)];
            p[0] = magenta ? 255 : 128;
            p[1] = magenta ? 0 : 128;
            p[2] = magenta ? 255 : 128;
            p[3] = 255;
        }
    m_checker = m_renderer.CreateTexture(kSize, kSize, pixels.data());
    return m_checker;
}

bool SceneRenderer::Frame::SameAs(const Frame& o) const {
    if (!(output == o.output) || screenVersion != o.screenVersion || exposures != o.exposures ||
        textureRevision != o.textureRevision || calls != o.calls || vertices.size() != o.vertices.size() ||
        indices.size() != o.indices.size())
        return false;
    // Vertices are plain floats and bytes without padding: comparing the bytes is exact (a -0 where
    // a 0 was only costs a frame).
    return std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(RenderVertex)) == 0 &&
           std::memcmp(indices.data(), o.indices.data(), indices.size() * sizeof(std::uint32_t)) == 0;
}

bool SceneRenderer::Render() {
    Canvas::RefreshAll();
    m_building.Clear();
    m_building.output = m_renderer.OutputSize();
    m_building.screenVersion = Screen::Version();
    m_building.exposures = Screen::Exposures();
    if (m_building.output.width > 0 && m_building.output.height > 0) {
        m_recording = true;
        Draw();
        m_recording = false;
    } else {
        m_stats = {};
    }
    // Read after the walk: laying out a text may have put new glyphs into a page.
    m_building.textureRevision = m_renderer.TextureRevision();
    if (!m_invalid && m_building.SameAs(m_shown)) return false;
    m_invalid = false;
    m_renderer.BeginFrame(m_clear);
    Issue(m_building);
    m_renderer.EndFrame();
    std::swap(m_building, m_shown);
    return true;
}

void SceneRenderer::Issue(const Frame& frame) {
    for (const Call& c : frame.calls) {
        DrawCall call;
        call.vertices = std::span<const RenderVertex>(frame.vertices).subspan(c.firstVertex, c.vertexCount);
        call.indices = std::span<const std::uint32_t>(frame.indices).subspan(c.firstIndex, c.indexCount);
        call.texture = c.texture;
        call.clip = c.clip;
        m_renderer.Draw(call);
    }
}

void SceneRenderer::Draw() {
    m_stats = {};
    Canvas* primary = Canvas::Primary();
    if (!primary) return;
    const CanvasMapping& world = primary->Mapping();
    if (!(world.scale > 0)) return;
    // World units to drawable pixels: scale, flip y, move the origin to the window's centre.
    const Vec2 ratio = world.pixelRatio;
    const Affine2D toPixels{
        ratio.x * world.scale,       0, 0, -ratio.y * world.scale, ratio.x * world.window.x / 2,
        ratio.y * world.window.y / 2};
    const PixelSize out = m_renderer.OutputSize();
    const PixelRect screen{0, 0, out.width, out.height};
    for (Canvas* canvas : Canvas::RootCanvases()) {
        Node* node = canvas->GetNode();
        if (!node) continue;
        const PixelRect viewport = Intersect(canvas->Mapping().ViewportPixels(), screen);
        if (Empty(viewport)) continue;
        Node* parent = node->Parent();
        Walk(*node, parent ? toPixels * parent->WorldMatrix() : toPixels, 1, viewport);
    }
    Flush();
}

void SceneRenderer::Walk(Node& node, const Affine2D& parentToPixels, float alpha, PixelRect clip) {
    if (!node.ActiveInHierarchy() || node.IsDestroying()) return;
    const Affine2D toPixels = parentToPixels * node.LocalMatrix();
    // One look at each component: graphics are by far the most common, so they are tried first.
    Graphic* graphics[4];
    std::size_t graphicCount = 0;
    for (const auto& c : node.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* graphic = dynamic_cast<Graphic*>(c.get())) {
            if (graphicCount < std::size(graphics)) graphics[graphicCount++] = graphic;
        } else if (auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
            alpha = group->IgnoreParentGroups() ? group->Alpha() : alpha * group->Alpha();
        } else if (dynamic_cast<const RectMask2D*>(c.get())) {
            clip = Intersect(clip, PixelBox(toPixels, node.LocalRect()));
        }
    }
    if (alpha <= 0 || Empty(clip)) return; // nothing below can show
    for (std::size_t i = 0; i < graphicCount; ++i)
        DrawGraphic(*graphics[i], toPixels, alpha, clip);
    for (const auto& child : node.Children())
        Walk(*child, toPixels, alpha, clip);
}

void SceneRenderer::DrawGraphic(Graphic& graphic, const Affine2D& toPixels, float alpha, PixelRect clip) {
    const Mesh& mesh = graphic.GetMesh();
    if (mesh.Empty()) return;
    TextureId texture = graphic.MainTexture();
    bool useWhite = false;
    if (const std::string* missing = graphic.MissingPicture()) {
        if (m_reportedMissing.insert(*missing).second)
            kLog.Error("picture '{}' is missing; drawing a placeholder", *missing);
        texture = Checker();
    } else if (texture == 0 && m_white && !m_white->IsMissing()) {
        texture = m_white->texture;
        useWhite = true;
    }
    const Vec2 whiteUv = useWhite ? m_white->Uv({0.5f, 0.5f}) : Vec2{};

    // Cull against the clip before touching the batch.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const UIVertex& v : mesh.vertices) {
        const Vec2 p = toPixels.Apply(v.position);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    if (x1 <= static_cast<float>(clip.x) || y1 <= static_cast<float>(clip.y) ||
        x0 >= static_cast<float>(clip.x + clip.width) || y0 >= static_cast<float>(clip.y + clip.height)) {
        ++m_stats.culled;
        return;
    }

    if (texture != m_batch.texture || !(clip == m_batch.clip)) {
        Flush();
        m_batch.texture = texture;
        m_batch.clip = clip;
    }
    const auto base = static_cast<std::uint32_t>(m_batch.vertices.size());
    const bool fade = alpha < 1;
    for (const UIVertex& v : mesh.vertices) {
        const Vec2 p = toPixels.Apply(v.position);
        RenderVertex out;
        out.x = p.x;
        out.y = p.y;
        out.color = v.color;
        if (fade) out.color.a = static_cast<std::uint8_t>(std::lround(static_cast<float>(v.color.a) * alpha));
        out.u = useWhite ? whiteUv.x : v.uv.x;
        out.v = useWhite ? whiteUv.y : v.uv.y;
        m_batch.vertices.push_back(out);
    }
    // A triangle pointing past the vertices (a faulty effect) would make the renderer drop the whole
    // batch; only that triangle is left out.
    const auto count = static_cast<std::uint32_t>(mesh.vertices.size());
    const std::size_t whole = mesh.indices.size() - mesh.indices.size() % 3;
    for (std::size_t t = 0; t < whole; t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        if (a >= count || b >= count || c >= count) continue;
        m_batch.indices.insert(m_batch.indices.end(), {base + a, base + b, base + c});
    }
    ++m_stats.graphics;
}

void SceneRenderer::Flush() {
    if (m_batch.indices.empty()) {
        m_batch.vertices.clear();
        return;
    }
    if (m_recording) {
        Frame& f = m_building;
        f.calls.push_back({m_batch.texture, m_batch.clip, static_cast<std::uint32_t>(f.vertices.size()),
                           static_cast<std::uint32_t>(m_batch.vertices.size()),
                           static_cast<std::uint32_t>(f.indices.size()),
                           static_cast<std::uint32_t>(m_batch.indices.size())});
        f.vertices.insert(f.vertices.end(), m_batch.vertices.begin(), m_batch.vertices.end());
        f.indices.insert(f.indices.end(), m_batch.indices.begin(), m_batch.indices.end());
    } else {
        DrawCall call;
        call.vertices = m_batch.vertices;
        call.indices = m_batch.indices;
        call.texture = m_batch.texture;
        call.clip = m_batch.clip;
        m_renderer.Draw(call);
    }
    ++m_stats.drawCalls;
    m_stats.vertices += static_cast<int>(m_batch.vertices.size());
    m_stats.triangles += static_cast<int>(m_batch.indices.size() / 3);
    m_batch.vertices.clear();
    m_batch.indices.clear();
}

} // namespace pv
