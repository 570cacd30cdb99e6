#include "engine/render/SceneRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/Mesh.h"
#include "engine/scene/FrameStats.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>

namespace pv {
namespace {
constexpr Logger kLog{"SceneRenderer"};

// Up to this many areas are redrawn in a frame; more changes merge into the nearest ones.
constexpr std::size_t kMostAreas = 4;
// Past this share of the window a frame is drawn whole: the areas would save little.
constexpr double kMostAreaShare = 0.6;
// Graphics looked ahead for when matching a frame's graphics with the last one's.
constexpr std::size_t kLookAhead = 8;

PixelRect Union(PixelRect a, PixelRect b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

long long Area(PixelRect r) {
    return r.Empty() ? 0 : static_cast<long long>(r.width) * r.height;
}

bool Meet(PixelRect a, PixelRect b) {
    return !Intersection(a, b).Empty();
}

// Adds `box` to a few areas: merged with every area it meets, and past kMostAreas the two areas
// whose union grows least become one.
void AddArea(std::vector<PixelRect>& areas, PixelRect box) {
    if (box.Empty()) return;
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size(); ++i)
            if (Meet(areas[i], box)) {
                box = Union(box, areas[i]);
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
    }
    areas.push_back(box);
    if (areas.size() <= kMostAreas) return;
    std::size_t bestI = 0, bestJ = 1;
    long long bestGrowth = -1;
    for (std::size_t i = 0; i < areas.size(); ++i)
        for (std::size_t j = i + 1; j < areas.size(); ++j) {
            const long long growth = Area(Union(areas[i], areas[j])) - Area(areas[i]) - Area(areas[j]);
            if (bestGrowth < 0 || growth < bestGrowth) {
                bestGrowth = growth;
                bestI = i;
                bestJ = j;
            }
        }
    const PixelRect joined = Union(areas[bestI], areas[bestJ]);
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestJ));
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestI));
    AddArea(areas, joined); // it may now meet another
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

bool SceneRenderer::Frame::WholeChangedFrom(const Frame& o) const {
    return !(output == o.output) || screenVersion != o.screenVersion || exposures != o.exposures ||
           textureRevision != o.textureRevision;
}

bool SceneRenderer::Frame::LooksOtherThan(const Frame& o) const {
    return !(output == o.output) || screenVersion != o.screenVersion || textureRevision != o.textureRevision;
}

std::size_t SceneRenderer::Frame::LeadingSameItems(const Frame& o) const {
    std::size_t k = 0;
    while (k < items.size() && k < o.items.size() && SameItem(items[k], o, o.items[k]))
        ++k;
    return k;
}

bool SceneRenderer::Frame::SameItem(const Item& mine, const Frame& other, const Item& theirs) const {
    if (mine.texture != theirs.texture || !(mine.clip == theirs.clip) ||
        mine.vertexCount != theirs.vertexCount || mine.indexCount != theirs.indexCount)
        return false;
    if (std::memcmp(&vertices[mine.firstVertex], &other.vertices[theirs.firstVertex],
                    mine.vertexCount * sizeof(RenderVertex)) != 0)
        return false;
    // Indices count from their call's first vertex: the same triangles, wherever the graphic sits.
    const std::uint32_t mineBase = mine.firstVertex - calls[mine.call].firstVertex;
    const std::uint32_t theirBase = theirs.firstVertex - other.calls[theirs.call].firstVertex;
    for (std::uint32_t k = 0; k < mine.indexCount; ++k)
        if (indices[mine.firstIndex + k] - mineBase != other.indices[theirs.firstIndex + k] - theirBase)
            return false;
    return true;
}

bool SceneRenderer::Damage(std::vector<PixelRect>& areas, std::size_t lead) {
    areas.clear();
    const Frame& was = m_shown;
    const Frame& now = m_building;
    // Graphics matched in draw order look the same on every pixel that no unmatched graphic, old or
    // new, touches: those pixels see the same draws in the same order.
    const std::size_t oldCount = was.items.size(), newCount = now.items.size();
    std::size_t i = lead, j = lead; // the leading graphics are known to match
    while (i < oldCount && j < newCount) {
        if (now.SameItem(now.items[j], was, was.items[i])) {
            ++i;
            ++j;
            continue;
        }
        // A few graphics gone (or come) before the next match: only they changed.
        std::size_t skip = 0;
        bool gone = false;
        for (std::size_t k = 1; k <= kLookAhead && skip == 0; ++k) {
            if (i + k < oldCount && now.SameItem(now.items[j], was, was.items[i + k])) {
                skip = k;
                gone = true;
            } else if (j + k < newCount && now.SameItem(now.items[j + k], was, was.items[i])) {
                skip = k;
            }
        }
        if (skip == 0) {
            AddArea(areas, was.items[i++].box);
            AddArea(areas, now.items[j++].box);
        } else if (gone) {
            for (; skip > 0; --skip)
                AddArea(areas, was.items[i++].box);
        } else {
            for (; skip > 0; --skip)
                AddArea(areas, now.items[j++].box);
        }
    }
    for (; i < oldCount; ++i)
        AddArea(areas, was.items[i].box);
    for (; j < newCount; ++j)
        AddArea(areas, now.items[j].box);
    const PixelRect screen{0, 0, now.output.width, now.output.height};
    const auto tooMuch = [&screen](long long pixels) {
        return static_cast<double>(pixels) > kMostAreaShare * static_cast<double>(Area(screen));
    };
    // The areas never overlap and growing them only adds pixels: a frame already past the share
    // (a level's build, a window opening) is drawn whole without the growing pass.
    long long covered = 0;
    for (const PixelRect& area : areas)
        covered += Area(Intersection(area, screen));
    if (tooMuch(covered)) return false;
    GrowOverUncut(areas);
    covered = 0;
    for (PixelRect& area : areas) {
        area = Intersection(area, screen);
        covered += Area(area);
    }
    std::erase_if(areas, [](PixelRect r) { return r.Empty(); });
    return !tooMuch(covered);
}

void SceneRenderer::GrowOverUncut(std::vector<PixelRect>& areas) {
    const Frame& now = m_building;
    m_cutsExactly.assign(now.calls.size(), -1);
    for (bool grown = true; grown;) {
        grown = false;
        for (std::size_t a = 0; a < areas.size() && !grown; ++a)
            // Graphics in the base come from a copy of it, cut exactly anywhere.
            for (std::size_t k = m_baseItems; k < now.items.size(); ++k) {
                const Item& item = now.items[k];
                const PixelRect shared = Intersection(item.box, areas[a]);
                if (shared.Empty() || shared == item.box) continue;
                signed char& exact = m_cutsExactly[item.call];
                if (exact < 0) {
                    const Call& c = now.calls[item.call];
                    DrawCall call;
                    call.vertices =
                        std::span<const RenderVertex>(now.vertices).subspan(c.firstVertex, c.vertexCount);
                    call.indices =
                        std::span<const std::uint32_t>(now.indices).subspan(c.firstIndex, c.indexCount);
                    call.texture = c.texture;
                    call.clip = c.clip;
                    exact = m_renderer.ClipsExactly(call) ? 1 : 0;
                }
                if (exact == 1) continue;
                const PixelRect wider = Union(areas[a], item.box);
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(a));
                AddArea(areas, wider);
                grown = true;
                break;
            }
    }
}

bool SceneRenderer::Render() {
    using WallClock = std::chrono::steady_clock;
    auto stepStart = WallClock::now();
    const auto step = [&stepStart](const char* name) {
        const auto now = WallClock::now();
        FrameStats::Process().NoteStep(name,
                                       std::chrono::duration<double, std::milli>(now - stepStart).count());
        stepStart = now;
    };
    Canvas::RefreshAll();
    step("layout");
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
    step("walk");
    if (!m_invalid && m_building.SameAs(m_shown)) return false;
    // The base holds the first graphics of the last frame drawn; it serves this frame only if this
    // frame begins with them too, on the same textures at the same size.
    const std::size_t lead = m_invalid || !m_partial || m_building.LooksOtherThan(m_shown)
                                 ? 0
                                 : m_building.LeadingSameItems(m_shown);
    if (lead < m_baseItems) m_baseItems = 0;
    const bool partial = !m_invalid && m_partial && m_renderer.KeepsLastFrame() &&
                         !m_building.WholeChangedFrom(m_shown) && Damage(m_areas, lead);
    m_invalid = false;
    step("damage");
    if (partial && m_areas.empty()) {
        // The same graphics, only batched otherwise: nothing on the screen changes.
        std::swap(m_building, m_shown);
        return false;
    }
    m_stats.baseItems = 0;
    if (partial) {
        m_stats.areas = static_cast<int>(m_areas.size());
        m_stats.baseItems = static_cast<int>(m_baseItems);
        for (const PixelRect& area : m_areas) {
            m_stats.areaPixels += Area(area);
            m_renderer.BeginArea(m_clear, area);
            if (m_baseItems > 0) m_renderer.DrawBase();
            IssueItems(m_building, m_baseItems, &area);
        }
        step("raster areas");
    } else {
        // A frame drawn whole keeps the graphics it begins with unchanged in the base, so the frames
        // after it (a window fading in over the board) draw only what lies over them.
        if (lead > m_baseItems) ExtendBase(lead);
        m_stats.baseItems = static_cast<int>(m_baseItems);
        m_renderer.BeginFrame(m_clear);
        if (m_baseItems > 0) m_renderer.DrawBase();
        IssueItems(m_building, m_baseItems, nullptr);
        step("raster whole");
    }
    m_renderer.EndFrame();
    std::swap(m_building, m_shown);
    step("present");
    return true;
}

void SceneRenderer::ExtendBase(std::size_t items) {
    if (!m_renderer.BeginBase(m_clear, m_baseItems == 0)) {
        m_baseItems = 0;
        return;
    }
    IssueItems(m_building, m_baseItems, nullptr, items);
    m_renderer.EndBase();
    m_baseItems = items;
}

void SceneRenderer::IssueItems(const Frame& frame, std::size_t first, const PixelRect* area,
                               std::size_t end) {
    end = std::min(end, frame.items.size());
    for (std::size_t item = first; item < end;) {
        const std::uint32_t c = frame.items[item].call;
        const Call& call = frame.calls[c];
        // A call's graphics follow one another in its index list; those left out (outside the area,
        // or in the base) are left out whole, so the ones drawn are rasterised just as in a whole
        // frame.
        m_someIndices.clear();
        for (; item < end && frame.items[item].call == c; ++item) {
            const Item& it = frame.items[item];
            if (area && !Meet(it.box, *area)) continue;
            m_someIndices.insert(m_someIndices.end(), frame.indices.begin() + it.firstIndex,
                                 frame.indices.begin() + it.firstIndex + it.indexCount);
        }
        if (m_someIndices.empty() || (area && !Meet(call.clip, *area))) continue;
        DrawCall draw;
        draw.vertices =
            std::span<const RenderVertex>(frame.vertices).subspan(call.firstVertex, call.vertexCount);
        draw.indices =
            m_someIndices.size() == call.indexCount
                ? std::span<const std::uint32_t>(frame.indices).subspan(call.firstIndex, call.indexCount)
                : std::span<const std::uint32_t>(m_someIndices);
        draw.texture = call.texture;
        draw.clip = call.clip;
        m_renderer.Draw(draw);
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
        const PixelRect viewport = Intersection(canvas->Mapping().ViewportPixels(), screen);
        if (viewport.Empty()) continue;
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
            clip = Intersection(clip, PixelBox(toPixels, node.LocalRect()));
        }
    }
    if (alpha <= 0 || clip.Empty()) return; // nothing below can show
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

    // Cull against the clip, and graphics that blend in nothing, before touching the batch.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    std::uint8_t mostAlpha = 0;
    for (const UIVertex& v : mesh.vertices) {
        const Vec2 p = toPixels.Apply(v.position);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        mostAlpha = std::max(mostAlpha, v.color.a);
    }
    const bool fade = alpha < 1;
    if (fade) mostAlpha = static_cast<std::uint8_t>(std::lround(static_cast<float>(mostAlpha) * alpha));
    if (mostAlpha == 0 || x1 <= static_cast<float>(clip.x) || y1 <= static_cast<float>(clip.y) ||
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
    const auto firstIndex = static_cast<std::uint32_t>(m_batch.indices.size());
    const std::size_t whole = mesh.indices.size() - mesh.indices.size() % 3;
    for (std::size_t t = 0; t < whole; t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        if (a >= count || b >= count || c >= count) continue;
        m_batch.indices.insert(m_batch.indices.end(), {base + a, base + b, base + c});
    }
    ++m_stats.graphics;
    if (!m_recording) return;
    const auto indexCount = static_cast<std::uint32_t>(m_batch.indices.size()) - firstIndex;
    if (indexCount == 0) return;
    // A pixel more on each side than the corners reach: the rasteriser rounds them to whole pixels.
    // Taken inside the clip first, so a corner thrown far off stays a number of pixels.
    const auto edge = [](float v, int from, int to) {
        return std::clamp(v, static_cast<float>(from - 2), static_cast<float>(to + 2));
    };
    const int bx0 = static_cast<int>(std::floor(edge(x0, clip.x, clip.x + clip.width))) - 1;
    const int by0 = static_cast<int>(std::floor(edge(y0, clip.y, clip.y + clip.height))) - 1;
    const int bx1 = static_cast<int>(std::ceil(edge(x1, clip.x, clip.x + clip.width))) + 1;
    const int by1 = static_cast<int>(std::ceil(edge(y1, clip.y, clip.y + clip.height))) + 1;
    m_batch.items.push_back({texture, clip, Intersection({bx0, by0, bx1 - bx0, by1 - by0}, clip), 0, base,
                             count, firstIndex, indexCount});
}

void SceneRenderer::Flush() {
    if (m_batch.indices.empty()) {
        m_batch.vertices.clear();
        m_batch.items.clear();
        return;
    }
    if (m_recording) {
        Frame& f = m_building;
        for (Item item : m_batch.items) {
            item.call = static_cast<std::uint32_t>(f.calls.size());
            item.firstVertex += static_cast<std::uint32_t>(f.vertices.size());
            item.firstIndex += static_cast<std::uint32_t>(f.indices.size());
            f.items.push_back(item);
        }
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
    m_batch.items.clear();
}

} // namespace pv
