#include "backends/sdl/SdlRenderer.h"

#include "backends/sdl/SdlMemory.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace pv {
namespace {

const Logger log{"SdlRenderer"};

// The engine's vertex is laid out like SDL's, so draws hand the arrays over without copying.
static_assert(sizeof(Rgba8) == sizeof(SDL_Color));
static_assert(offsetof(Rgba8, r) == offsetof(SDL_Color, r) && offsetof(Rgba8, a) == offsetof(SDL_Color, a));
static_assert(sizeof(RenderVertex) == sizeof(SDL_Vertex));

constexpr int kVertexStride = static_cast<int>(sizeof(RenderVertex));
// Rows a texture to be filled later starts with on the software rasteriser.
constexpr int kFirstRows = 128;

// A GPU the kernel knows of: a render node or a card under /dev/dri.
bool HasGraphicsDevice() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

// Every pixel of full alpha: such a picture drawn at full alpha covers what is under it, so copying
// it gives the pixels blending would.
bool AllOpaque(const std::uint8_t* rgba, std::size_t pixels) {
    std::uint8_t all = 255;
    for (std::size_t i = 0; i < pixels; ++i)
        all &= rgba[i * 4 + 3];
    return all == 255;
}

// The pixels of a texture at its full height, as SDL's rasteriser holds them.
std::size_t FullBytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
}

// The format with alpha laid out like `window`'s pixels (ARGB8888 for X11's XRGB8888), so SDL's
// rasteriser blends and copies texels into the window without reordering their channels.
Uint32 TextureFormatLike(Uint32 window) {
    int bits = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_PixelFormatEnumToMasks(window, &bits, &r, &g, &b, &a) && bits == 32 && r && g && b) {
        const Uint32 alpha = ~(r | g | b);
        const Uint32 format = SDL_MasksToPixelFormatEnum(32, r, g, b, alpha);
        if (format != SDL_PIXELFORMAT_UNKNOWN) return format;
    }
    return SDL_PIXELFORMAT_RGBA32;
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target, bool software)
    : m_renderer(renderer), m_target(target), m_software(software),
      // The software rasteriser copies texels fastest when textures are laid out like its target.
      m_textureFormat(target ? target->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32)),
      m_screenFormat(target ? target->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN)) {
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

std::unique_ptr<SdlRenderer> SdlRenderer::ForWindow(SDL_Window* window, bool vsync) {
    if (!window) return nullptr;
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = nullptr;
    if (!HasGraphicsDevice() && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        // Without a graphics device OpenGL is itself a software rasteriser, one that maps some 60 MB
        // of compiler and driver; SDL's own rasteriser draws the same frames into the window without
        // them. SDL_RENDER_DRIVER still picks another.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        log.Error("no renderer for the window: {}", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    log.Debug("window renderer '{}'", info.name ? info.name : "?");
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    auto made = std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr, software));
    if (software) {
        made->m_window = window;
        made->m_screenFormat = SDL_GetWindowPixelFormat(window);
        made->m_textureFormat = TextureFormatLike(made->m_screenFormat);
    }
    return made;
}

std::unique_ptr<SdlRenderer> SdlRenderer::Offscreen(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        log.Error("offscreen size {} x {} refused", width, height);
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log.Error("no offscreen surface of {} x {}: {}", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log.Error("no software renderer: {}", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface, true));
}

SdlRenderer::~SdlRenderer() {
    if (m_base) SDL_DestroyTexture(m_base);
    for (auto& scaled : m_scaledCopies)
        SDL_DestroyTexture(scaled.copy);
    for (auto& [id, entry] : m_textures)
        SDL_DestroyTexture(entry.texture);
    SDL_DestroyRenderer(m_renderer);
    if (m_target) SDL_FreeSurface(m_target);
}

TextureId SdlRenderer::CreateTexture(int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0) {
        log.Error("texture of {} x {} refused", width, height);
        return 0;
    }
    // The software rasteriser clears every texture it makes, so a texture to be filled later (an
    // atlas page) starts with a few rows and grows as they are written: memory for what it holds.
    const int rows = !rgba && m_software ? std::min(height, kFirstRows) : height;
    SDL_Texture* texture = MakeTexture(width, rows);
    if (!texture) return 0;
    // Its full height is made ready at once: the pictures packed at loading follow within frames.
    if (rows < height) SdlMemory::PrepareSpare(FullBytes(width, height));
    // A texture made without pixels is filled later, part by part (atlas pages): what it holds until
    // then is never sampled, so no block of zeros is made and handed over for it.
    if (rgba && !Upload(texture, nullptr, width, height, rgba)) {
        log.Error("texture upload failed: {}", SDL_GetError());
        SDL_DestroyTexture(texture);
        return 0;
    }
    const TextureId id = m_nextTexture++;
    const bool opaque =
        rgba && AllOpaque(rgba, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    m_textures[id] = {texture, width, height, rows, opaque};
    return id;
}

SDL_Texture* SdlRenderer::MakeTexture(int width, int rows) {
    // The software rasteriser's textures are plain surfaces, so a streaming one lets uploads convert
    // straight into it and lets it be read to grow; other renderers would keep a second copy of a
    // streaming texture's pixels.
    const int access = m_software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* texture = SDL_CreateTexture(m_renderer, m_textureFormat, access, width, rows);
    if (!texture) {
        log.Error("no texture of {} x {}: {}", width, rows, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

bool SdlRenderer::Grow(TextureEntry& entry, int rowsNeeded) {
    // Each growth copies every row into fresh memory, whose first touch costs most (8 to 10 ms for a
    // whole 2048-pixel page). A small growth doubles the rows (or takes what is asked). One past a
    // quarter of the texture takes it to its full height at once, into the spare made for that on a
    // thread of its own (waiting for the rest of it costs less than touching it all here); without
    // one, it doubles too.
    const std::size_t fullBytes = FullBytes(entry.width, entry.height);
    const int doubled = std::max(rowsNeeded, entry.rows * 2);
    const bool whole = doubled > entry.height / 4 && SdlMemory::AwaitSpare(fullBytes);
    const int wanted = whole ? entry.height : doubled;
    const int rows = std::min(entry.height, (wanted + kFirstRows - 1) / kFirstRows * kFirstRows);
    const unsigned sparesBefore = SdlMemory::SparesTaken();
    SDL_Texture* grown = MakeTexture(entry.width, rows);
    if (!grown) return false;
    log.Debug("a texture of {} x {} grows from {} to {} rows{}", entry.width, entry.height, entry.rows, rows,
              SdlMemory::SparesTaken() != sparesBefore ? ", into the spare made for it" : "");
    if (rows < entry.height) SdlMemory::PrepareSpare(fullBytes);
    void* from = nullptr;
    void* to = nullptr;
    int fromPitch = 0, toPitch = 0;
    const bool copied = SDL_LockTexture(entry.texture, nullptr, &from, &fromPitch) == 0 &&
                        SDL_LockTexture(grown, nullptr, &to, &toPitch) == 0;
    if (copied)
        for (int y = 0; y < entry.rows; ++y)
            std::memcpy(static_cast<std::uint8_t*>(to) + static_cast<std::ptrdiff_t>(y) * toPitch,
                        static_cast<const std::uint8_t*>(from) + static_cast<std::ptrdiff_t>(y) * fromPitch,
                        static_cast<std::size_t>(std::min(fromPitch, toPitch)));
    if (from) SDL_UnlockTexture(entry.texture);
    if (to) SDL_UnlockTexture(grown);
    if (!copied) {
        log.Error("a texture could not grow to {} rows: {}", rows, SDL_GetError());
        SDL_DestroyTexture(grown);
        return false;
    }
    SDL_DestroyTexture(entry.texture);
    entry.texture = grown;
    entry.rows = rows;
    entry.blend = SDL_BLENDMODE_BLEND;
    return true;
}

bool SdlRenderer::UpdateTexture(TextureId texture, PixelRect area, const std::uint8_t* rgba) {
    auto it = m_textures.find(texture);
    if (it == m_textures.end() || !rgba) return false;
    auto& entry = it->second;
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 ||
        area.x > entry.width - area.width || area.y > entry.height - area.height)
        return false;
    if (area.y + area.height > entry.rows && !Grow(entry, area.y + area.height)) return false;
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    entry.opaque = false; // not looked at again: pictures updated in place are atlas pages
    ForgetScaledCopies(texture);
    if (!Upload(entry.texture, &rect, area.width, area.height, rgba)) {
        log.Error("texture update failed: {}", SDL_GetError());
        return false;
    }
    ++m_textureRevision;
    return true;
}

bool SdlRenderer::Upload(SDL_Texture* texture, const SDL_Rect* rect, int width, int height,
                         const std::uint8_t* rgba) {
    if (m_textureFormat == SDL_PIXELFORMAT_RGBA32)
        return SDL_UpdateTexture(texture, rect, rgba, width * 4) == 0;
    // Converted straight into the texture's own pixels: no second copy of a big picture (the loading
    // background) stays behind in a conversion buffer.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, rect, &pixels, &pitch) == 0) {
        const bool ok = SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4,
                                          m_textureFormat, pixels, pitch) == 0;
        SDL_UnlockTexture(texture);
        return ok;
    }
    std::vector<std::uint8_t> converted(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                        4u);
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, m_textureFormat,
                          converted.data(), width * 4) != 0)
        return false;
    return SDL_UpdateTexture(texture, rect, converted.data(), width * 4) == 0;
}

std::size_t SdlRenderer::TextureBytes() const {
    std::size_t bytes = 0;
    for (const auto& [id, entry] : m_textures)
        bytes += static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.rows) * 4u;
    return bytes;
}

void SdlRenderer::DestroyTexture(TextureId texture) {
    auto it = m_textures.find(texture);
    if (it == m_textures.end()) return;
    ForgetScaledCopies(texture);
    SDL_DestroyTexture(it->second.texture);
    m_textures.erase(it);
}

void SdlRenderer::ForgetScaledCopies(TextureId texture) {
    std::erase_if(m_scaledCopies, [&](const ScaledCopy& scaled) {
        if (scaled.texture != texture) return false;
        SDL_DestroyTexture(scaled.copy);
        return true;
    });
}

void SdlRenderer::BeginFrame(Rgba8 clearColor) {
    m_area.reset();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(m_renderer);
}

void SdlRenderer::BeginArea(Rgba8 clearColor, PixelRect area) {
    if (!m_software) {
        BeginFrame(clearColor); // nothing of the last frame is kept to draw over
        return;
    }
    m_area = area;
    if (area.width <= 0 || area.height <= 0) return;
    // A clear ignores the clip rectangle: the area is filled instead, replacing what is there.
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    SDL_RenderSetClipRect(m_renderer, &rect);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderFillRect(m_renderer, &rect);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::Draw(const DrawCall& call) {
    if (call.vertices.empty() || call.indices.empty() || call.indices.size() % 3 != 0) return;
    if (call.vertices.size() > static_cast<std::size_t>(INT32_MAX) ||
        call.indices.size() > static_cast<std::size_t>(INT32_MAX))
        return;
    for (std::uint32_t index : call.indices)
        if (index >= call.vertices.size()) return;
    SDL_Texture* texture = nullptr;
    TextureEntry* entry = nullptr;
    if (call.texture != 0) {
        auto it = m_textures.find(call.texture);
        if (it == m_textures.end()) return;
        entry = &it->second;
        texture = entry->texture;
    }
    // Only the software rasteriser has textures still growing (CreateTexture), and only it needs
    // corners on whole pixels.
    std::optional<PixelRect> clip = call.clip;
    if (m_area) clip = clip ? Intersection(*clip, *m_area) : *m_area;
    if (clip) {
        // An empty clip shows nothing; SDL would read it as "no clipping" on some drivers.
        if (clip->width <= 0 || clip->height <= 0) return;
        const SDL_Rect rect{clip->x, clip->y, clip->width, clip->height};
        SDL_RenderSetClipRect(m_renderer, &rect);
    } else {
        SDL_RenderSetClipRect(m_renderer, nullptr);
    }
    if (entry) {
        // An opaque picture at full alpha is copied; faded, it blends like any other.
        const bool copy = m_opaqueCopies && entry->opaque &&
                          std::all_of(call.vertices.begin(), call.vertices.end(),
                                      [](const RenderVertex& vertex) { return vertex.color.a == 255; });
        const SDL_BlendMode blend = copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        m_copies += copy;
        if (blend != entry->blend) {
            SDL_SetTextureBlendMode(texture, blend);
            entry->blend = blend;
        }
    }
    // A scaled opaque picture seen twice in the same place (the background) is scaled once; a
    // partial frame always draws it so, since it cuts a copy exactly.
    if (entry && entry->blend == SDL_BLENDMODE_NONE && m_software &&
        DrawScaledCopy(call, *entry, m_area.has_value()))
        return;
    const RenderVertex* v = m_software ? SnapForSoftware(call.vertices, entry) : call.vertices.data();
    if (m_software && entry && DrawTurnedQuads(call, v, *entry, clip)) return;
    DrawGeometry(texture, v, call.vertices.size(), call.indices);
}

void SdlRenderer::DrawGeometry(SDL_Texture* texture, const RenderVertex* v, std::size_t count,
                               std::span<const std::uint32_t> indices) {
    if (indices.empty()) return;
    if (SDL_RenderGeometryRaw(m_renderer, texture, &v->x, kVertexStride,
                              reinterpret_cast<const SDL_Color*>(&v->color), kVertexStride, &v->u,
                              kVertexStride, static_cast<int>(count), indices.data(),
                              static_cast<int>(indices.size()), 4) != 0) {
        // Once is enough: a driver that cannot draw geometry will fail every frame the same way.
        if (!m_drawFailureLogged) log.Error("geometry draw failed: {}", SDL_GetError());
        m_drawFailureLogged = true;
    }
}

bool SdlRenderer::PairCorners(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t corners[4]) {
    // Two triangles sharing an edge: the corners they share are opposite ones.
    std::uint32_t shared[2], other[2];
    int s = 0;
    for (int i = 0; i < 3; ++i) {
        const bool inB = a[i] == b[0] || a[i] == b[1] || a[i] == b[2];
        if (inB && s < 2) shared[s++] = a[i];
    }
    if (s != 2) return false;
    other[0] = a[0] != shared[0] && a[0] != shared[1]   ? a[0]
               : a[1] != shared[0] && a[1] != shared[1] ? a[1]
                                                        : a[2];
    other[1] = b[0] != shared[0] && b[0] != shared[1]   ? b[0]
               : b[1] != shared[0] && b[1] != shared[1] ? b[1]
                                                        : b[2];
    corners[0] = shared[0];
    corners[1] = other[0];
    corners[2] = shared[1];
    corners[3] = other[1];
    return true;
}

bool SdlRenderer::PlainRectangle(const RenderVertex* snapped, const RenderVertex* laid,
                                 const std::uint32_t* a, const std::uint32_t* b, const TextureEntry& entry,
                                 SDL_Rect& rect) {
    std::uint32_t k[4];
    if (!PairCorners(a, b, k)) return false;
    const RenderVertex& p0 = laid[k[0]];
    for (std::uint32_t i : k)
        if (!(laid[i].color == p0.color) || laid[i].u != p0.u || laid[i].v != p0.v) return false;
    float x0 = snapped[k[0]].x, x1 = x0, y0 = snapped[k[0]].y, y1 = y0;
    for (std::uint32_t i : k) {
        x0 = std::min(x0, snapped[i].x);
        x1 = std::max(x1, snapped[i].x);
        y0 = std::min(y0, snapped[i].y);
        y1 = std::max(y1, snapped[i].y);
    }
    for (std::uint32_t i : k)
        if ((snapped[i].x != x0 && snapped[i].x != x1) || (snapped[i].y != y0 && snapped[i].y != y1))
            return false;
    if (x1 <= x0 || y1 <= y0) return false;
    // One texel for every pixel: a plain colour only where that texel is opaque white.
    const int tx = static_cast<int>(p0.u * static_cast<float>(entry.width));
    const int ty = static_cast<int>(p0.v * static_cast<float>(entry.height));
    if (tx < 0 || ty < 0 || tx >= entry.width || ty >= entry.rows) return false;
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(entry.texture, nullptr, &texels, &pitch) != 0) return false;
    const std::uint32_t texel = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(texels) + static_cast<std::ptrdiff_t>(ty) * pitch)[tx];
    SDL_UnlockTexture(entry.texture);
    if (texel != 0xffffffffu) return false;
    rect = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

bool SdlRenderer::TurnedQuad(const RenderVertex* v, const std::uint32_t* a, const std::uint32_t* b,
                             Quad& quad) {
    std::uint32_t k[4];
    if (!PairCorners(a, b, k)) return false;
    const std::uint32_t shared[2] = {k[0], k[2]}, other[2] = {k[1], k[3]};
    const RenderVertex &p0 = v[shared[0]], &p1 = v[other[0]], &p2 = v[shared[1]], &p3 = v[other[1]];
    if (!(p0.color == p1.color) || !(p0.color == p2.color) || !(p0.color == p3.color)) return false;
    // Upright ones are SDL's blits, which it draws faster.
    const auto upright = [](const RenderVertex& from, const RenderVertex& to) {
        return from.x == to.x || from.y == to.y;
    };
    if (upright(p0, p1) && upright(p0, p3)) return false;
    // A parallelogram, its texture mapped without bending.
    const float e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p3.x - p0.x, e2y = p3.y - p0.y;
    const float det = e1x * e2y - e1y * e2x;
    if (std::abs(det) < 4.0f) return false;
    if (std::abs(p0.x + e1x + e2x - p2.x) > 0.5f || std::abs(p0.y + e1y + e2y - p2.y) > 0.5f) return false;
    if (std::abs(p1.u + p3.u - p0.u - p2.u) > 1e-4f || std::abs(p1.v + p3.v - p0.v - p2.v) > 1e-4f)
        return false;
    quad.x0 = p0.x;
    quad.y0 = p0.y;
    // (s, t) of a point: s along the first edge, t along the second, 0 to 1 inside.
    quad.sx = e2y / det;
    quad.sy = -e2x / det;
    quad.tx = -e1y / det;
    quad.ty = e1x / det;
    quad.u0 = p0.u;
    quad.v0 = p0.v;
    quad.du1 = p1.u - p0.u;
    quad.dv1 = p1.v - p0.v;
    quad.du2 = p3.u - p0.u;
    quad.dv2 = p3.v - p0.v;
    quad.color = p0.color;
    quad.box = {static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x, p3.x}))),
                static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y, p3.y}))), 0, 0};
    quad.box.width = static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x, p3.x}))) - quad.box.x;
    quad.box.height = static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y, p3.y}))) - quad.box.y;
    return true;
}

bool SdlRenderer::DrawTurnedQuads(const DrawCall& call, const RenderVertex* v, TextureEntry& entry,
                                  const std::optional<PixelRect>& clip) {
    // SDL rasterises a turned picture triangle by triangle at some 15 ns a pixel (a gift's turning
    // rays: 4.4 ms a frame); these blend straight into the target at a few.
    // Into the base (a target texture SDL keeps to itself) through a copy of the pixels under each.
    if (m_textureFormat != SDL_PIXELFORMAT_ARGB8888) return false;
    SDL_Surface* target = m_inBase   ? nullptr
                          : m_target ? m_target
                                     : (m_window ? SDL_GetWindowSurface(m_window) : nullptr);
    const Uint32 format = m_inBase ? m_screenFormat : target ? target->format->format : 0;
    if ((!m_inBase && (!target || SDL_MUSTLOCK(target))) ||
        (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888))
        return false;
    const std::size_t triangles = call.indices.size() / 3;
    Quad quad;
    SDL_Rect plain;
    const auto special = [&](std::size_t t, bool& turned) {
        const std::uint32_t *a = &call.indices[t * 3], *b = &call.indices[t * 3 + 3];
        turned = TurnedQuad(call.vertices.data(), a, b, quad);
        return turned || PlainRectangle(v, call.vertices.data(), a, b, entry, plain);
    };
    bool turned = false;
    std::size_t first = 0;
    while (first + 1 < triangles && !special(first, turned))
        ++first;
    if (first + 1 >= triangles) return false;
    const PixelSize out = OutputSize();
    PixelRect bounds{0, 0, out.width, out.height};
    if (clip) bounds = Intersection(bounds, *clip);
    // The triangles before the first one found go to SDL as they are; it is not looked at twice.
    m_pendingIndices.assign(call.indices.begin(),
                            call.indices.begin() + static_cast<std::ptrdiff_t>(first * 3));
    for (std::size_t t = first; t < triangles; ++t) {
        if (!(t + 1 < triangles && (t == first || special(t, turned)))) {
            m_pendingIndices.insert(m_pendingIndices.end(),
                                    call.indices.begin() + static_cast<std::ptrdiff_t>(t * 3),
                                    call.indices.begin() + static_cast<std::ptrdiff_t>(t * 3 + 3));
            continue;
        }
        DrawGeometry(entry.texture, v, call.vertices.size(), m_pendingIndices);
        m_pendingIndices.clear();
        if (turned) {
            SDL_RenderFlush(m_renderer);
            if (target)
                BlendQuad(quad, entry, *target, 0, 0, bounds);
            else
                BlendQuadIntoBase(quad, entry, bounds);
        } else {
            // SDL fills it, in turn with its geometry: no picture scaled over the window.
            const Rgba8 c = call.vertices[call.indices[t * 3]].color;
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(m_renderer, &plain);
        }
        ++t; // the pair's second triangle
    }
    DrawGeometry(entry.texture, v, call.vertices.size(), m_pendingIndices);
    return true;
}

void SdlRenderer::BlendQuadIntoBase(const Quad& quad, TextureEntry& entry, PixelRect bounds) {
    const PixelRect area = Intersection(quad.box, bounds);
    if (area.Empty()) return;
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    m_underQuad.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    const int pitch = area.width * 4;
    if (SDL_RenderReadPixels(m_renderer, &rect, SDL_PIXELFORMAT_ARGB8888, m_underQuad.data(), pitch) != 0)
        return;
    SDL_Surface* under = SDL_CreateRGBSurfaceWithFormatFrom(m_underQuad.data(), area.width, area.height, 32,
                                                            pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!under) return;
    BlendQuad(quad, entry, *under, area.x, area.y, area);
    SDL_FreeSurface(under);
    SDL_UpdateTexture(m_base, &rect, m_underQuad.data(), pitch);
}

void SdlRenderer::BlendQuad(const Quad& quad, TextureEntry& entry, SDL_Surface& target, int originX,
                            int originY, PixelRect bounds) {
    const PixelRect area = Intersection(quad.box, bounds);
    if (area.Empty()) return;
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(entry.texture, nullptr, &texels, &pitch) != 0) return;
    // Texture coordinates count the whole height, of which the texture may hold fewer rows so far.
    const auto width = static_cast<float>(entry.width), rows = static_cast<float>(entry.height);
    // Texels inside the picture's own rectangle only, so its neighbours in the page never bleed in.
    const float uLow =
        std::min({quad.u0, quad.u0 + quad.du1, quad.u0 + quad.du2, quad.u0 + quad.du1 + quad.du2});
    const float uHigh =
        std::max({quad.u0, quad.u0 + quad.du1, quad.u0 + quad.du2, quad.u0 + quad.du1 + quad.du2});
    const float vLow =
        std::min({quad.v0, quad.v0 + quad.dv1, quad.v0 + quad.dv2, quad.v0 + quad.dv1 + quad.dv2});
    const float vHigh =
        std::max({quad.v0, quad.v0 + quad.dv1, quad.v0 + quad.dv2, quad.v0 + quad.dv1 + quad.dv2});
    const int tx0 = std::max(0, static_cast<int>(uLow * width)),
              ty0 = std::max(0, static_cast<int>(vLow * rows));
    const int tx1 = std::min(entry.width - 1, std::max(tx0, static_cast<int>(std::ceil(uHigh * width)) - 1));
    const int ty1 = std::min(entry.rows - 1, std::max(ty0, static_cast<int>(std::ceil(vHigh * rows)) - 1));
    if (tx0 > tx1 || ty0 > ty1) { // rows not written yet: nothing to show
        SDL_UnlockTexture(entry.texture);
        return;
    }
    const unsigned mr = quad.color.r, mg = quad.color.g, mb = quad.color.b, ma = quad.color.a;
    for (int y = area.y; y < area.y + area.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pixels) +
                                                     static_cast<std::ptrdiff_t>(y - originY) * target.pitch);
        const float py = static_cast<float>(y) + 0.5f - quad.y0;
        for (int x = area.x; x < area.x + area.width; ++x) {
            // Each pixel from its own centre, so an area cut from the frame gets the very same pixels.
            const float px = static_cast<float>(x) + 0.5f - quad.x0;
            const float s = quad.sx * px + quad.sy * py, t = quad.tx * px + quad.ty * py;
            if (!(s >= 0 && s < 1 && t >= 0 && t < 1)) continue;
            const float u = quad.u0 + s * quad.du1 + t * quad.du2, w = quad.v0 + s * quad.dv1 + t * quad.dv2;
            const int tx = std::clamp(static_cast<int>(u * width), tx0, tx1);
            const int ty = std::clamp(static_cast<int>(w * rows), ty0, ty1);
            const std::uint32_t texel = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(texels) + static_cast<std::ptrdiff_t>(ty) * pitch)[tx];
            // SDL's own blend with colour and alpha modulation, to the same roundings.
            unsigned sa = (texel >> 24) * ma / 255;
            if (sa == 0) continue;
            unsigned sr = ((texel >> 16) & 0xff) * mr / 255, sg = ((texel >> 8) & 0xff) * mg / 255,
                     sb = (texel & 0xff) * mb / 255;
            std::uint32_t& pixel = row[x - originX];
            const std::uint32_t dst = pixel;
            unsigned dr = (dst >> 16) & 0xff, dg = (dst >> 8) & 0xff, db = dst & 0xff, da = dst >> 24;
            if (sa < 255) {
                sr = sr * sa / 255;
                sg = sg * sa / 255;
                sb = sb * sa / 255;
            }
            dr = sr + (255 - sa) * dr / 255;
            dg = sg + (255 - sa) * dg / 255;
            db = sb + (255 - sa) * db / 255;
            da = sa + (255 - sa) * da / 255;
            pixel = (da << 24) | (dr << 16) | (dg << 8) | db;
        }
    }
    SDL_UnlockTexture(entry.texture);
}

bool SdlRenderer::ScaledRectangle(const DrawCall& call, const TextureEntry& entry, SDL_Rect& texels,
                                  SDL_Rect& to) {
    if (call.indices.size() != 6 || !m_opaqueCopies || !entry.opaque) return false;
    const RenderVertex* v = SnapForSoftware(call.vertices, &entry);
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f, u0 = 2, u1 = -1, v0 = 2, v1 = -1;
    for (std::uint32_t i : call.indices) {
        if (i >= call.vertices.size()) return false;
        const RenderVertex& p = v[i];
        if (!(p.color == v[call.indices[0]].color) || p.color.a != 255) return false;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
        u0 = std::min(u0, p.u);
        u1 = std::max(u1, p.u);
        v0 = std::min(v0, p.v);
        v1 = std::max(v1, p.v);
    }
    // Upright: every corner on the box's edges, each triangle with a corner on each side.
    for (std::uint32_t i : call.indices) {
        const RenderVertex& p = v[i];
        if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
        const bool left = p.x == x0, top = p.y == y0;
        if ((p.u != (left ? u0 : u1)) || (p.v != (top ? v0 : v1))) return false;
    }
    if (u0 < 0 || u1 > 1 || v0 < 0 || v1 > 1 || x1 <= x0 || y1 <= y0) return false;
    const auto width = static_cast<float>(entry.width), rows = static_cast<float>(entry.rows);
    texels = {static_cast<int>(u0 * width), static_cast<int>(v0 * rows), 0, 0};
    texels.w = static_cast<int>(u1 * width) - texels.x;
    texels.h = static_cast<int>(v1 * rows) - texels.y;
    to = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1) - static_cast<int>(x0),
          static_cast<int>(y1) - static_cast<int>(y0)};
    return texels.w > 0 && texels.h > 0 && (texels.w != to.w || texels.h != to.h);
}

bool SdlRenderer::DrawScaledCopy(const DrawCall& call, TextureEntry& entry, bool make) {
    SDL_Rect texels, to;
    if (!ScaledRectangle(call, entry, texels, to)) return false;
    const PixelSize out = OutputSize();
    SDL_Rect clip{0, 0, out.width, out.height};
    if (call.clip) {
        const SDL_Rect asked{call.clip->x, call.clip->y, call.clip->width, call.clip->height};
        if (!SDL_IntersectRect(&asked, &clip, &clip)) return true; // nothing shows
    }
    const TextureId id = call.texture;
    const auto same = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    auto it = std::find_if(m_scaledCopies.begin(), m_scaledCopies.end(), [&](const ScaledCopy& c) {
        return c.texture == id && same(c.texels, texels) && same(c.to, to) && same(c.clip, clip);
    });
    if (it == m_scaledCopies.end()) {
        // Made the second time running it is asked for, so a picture on the move is not copied anew
        // every frame.
        const bool again = m_lastScaledMissTexture == id && same(m_lastScaledMiss, to);
        m_lastScaledMiss = to;
        m_lastScaledMissTexture = id;
        if (!make && !again) return false;
        ScaledCopy made{id, texels, to, clip, {}, nullptr};
        if (!SDL_IntersectRect(&to, &clip, &made.shown)) return true;
        // SDL's own rasteriser scales it into a surface the size of what shows, the clip moved with
        // it, so the texels are rounded just as on the screen.
        void* pixels = nullptr;
        int pitch = 0;
        SDL_Surface* scaled =
            SDL_CreateRGBSurfaceWithFormat(0, made.shown.w, made.shown.h, 32, m_textureFormat);
        SDL_Renderer* raster = scaled ? SDL_CreateSoftwareRenderer(scaled) : nullptr;
        SDL_Texture* from = nullptr;
        if (raster && SDL_LockTexture(entry.texture, nullptr, &pixels, &pitch) == 0) {
            SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pixels, entry.width, entry.rows, 32,
                                                                     pitch, m_textureFormat);
            from = source ? SDL_CreateTextureFromSurface(raster, source) : nullptr;
            SDL_FreeSurface(source);
            SDL_UnlockTexture(entry.texture);
        }
        if (from) {
            SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(from, SDL_ScaleModeLinear);
            const SDL_Rect at{to.x - made.shown.x, to.y - made.shown.y, to.w, to.h};
            if (SDL_RenderCopy(raster, from, &texels, &at) == 0) {
                SDL_RenderFlush(raster);
                made.copy = SDL_CreateTexture(m_renderer, m_textureFormat, SDL_TEXTUREACCESS_STREAMING,
                                              made.shown.w, made.shown.h);
                if (made.copy && SDL_UpdateTexture(made.copy, nullptr, scaled->pixels, scaled->pitch) != 0) {
                    SDL_DestroyTexture(made.copy);
                    made.copy = nullptr;
                }
            }
            SDL_DestroyTexture(from);
        }
        if (raster) SDL_DestroyRenderer(raster);
        SDL_FreeSurface(scaled);
        if (!made.copy) return false; // drawn as SDL draws it
        SDL_SetTextureBlendMode(made.copy, SDL_BLENDMODE_NONE);
        constexpr std::size_t kMostScaledCopies = 4;
        if (m_scaledCopies.size() >= kMostScaledCopies) {
            SDL_DestroyTexture(m_scaledCopies.front().copy);
            m_scaledCopies.erase(m_scaledCopies.begin());
        }
        m_scaledCopies.push_back(made);
        it = m_scaledCopies.end() - 1;
    }
    const Rgba8 tint = call.vertices[call.indices[0]].color;
    SDL_SetTextureColorMod(it->copy, tint.r, tint.g, tint.b);
    ++m_scaledDrawn;
    if (SDL_RenderCopy(m_renderer, it->copy, nullptr, &it->shown) != 0 && !m_drawFailureLogged) {
        log.Error("picture copy failed: {}", SDL_GetError());
        m_drawFailureLogged = true;
    }
    return true;
}

bool SdlRenderer::ClipsExactly(const DrawCall& call) {
    if (!m_software || call.texture == 0) return true; // fills and triangles are cut exactly
    auto it = m_textures.find(call.texture);
    if (it == m_textures.end()) return true; // not drawn at all
    const TextureEntry& entry = it->second;
    SDL_Rect texels, to;
    if (ScaledRectangle(call, entry, texels, to)) return true; // drawn from a copy in partial frames
    const RenderVertex* v = SnapForSoftware(call.vertices, &entry);
    const std::size_t count = call.vertices.size();
    // Triangles are paired the way SDL pairs them: one with the next when they share two corners.
    bool havePrev = false;
    std::uint32_t prev[3] = {};
    for (std::size_t t = 0; t + 2 < call.indices.size(); t += 3) {
        const std::uint32_t k[3] = {call.indices[t], call.indices[t + 1], call.indices[t + 2]};
        if (k[0] >= count || k[1] >= count || k[2] >= count) return true; // not drawn at all
        if (!havePrev) {
            std::copy(k, k + 3, prev);
            havePrev = true;
            continue;
        }
        int shared = 0;
        for (std::uint32_t p : prev)
            shared += p == k[0] || p == k[1] || p == k[2];
        if (shared != 2) {
            std::copy(k, k + 3, prev);
            continue;
        }
        float x0 = v[k[0]].x, x1 = x0, y0 = v[k[0]].y, y1 = y0, u0 = v[k[0]].u, u1 = u0, v0 = v[k[0]].v,
              v1 = v0;
        for (std::uint32_t i : {prev[0], prev[1], prev[2], k[0], k[1], k[2]}) {
            x0 = std::min(x0, v[i].x);
            x1 = std::max(x1, v[i].x);
            y0 = std::min(y0, v[i].y);
            y1 = std::max(y1, v[i].y);
            u0 = std::min(u0, v[i].u);
            u1 = std::max(u1, v[i].u);
            v0 = std::min(v0, v[i].v);
            v1 = std::max(v1, v[i].v);
        }
        // Whatever the pair turns out to be, a rectangle that is drawn at another size than its
        // texels is taken as a scaled blit.
        const int texelsWide = static_cast<int>(u1 * static_cast<float>(entry.width)) -
                               static_cast<int>(u0 * static_cast<float>(entry.width));
        const int texelsHigh = static_cast<int>(v1 * static_cast<float>(entry.rows)) -
                               static_cast<int>(v0 * static_cast<float>(entry.rows));
        if (texelsWide != static_cast<int>(x1 - x0) || texelsHigh != static_cast<int>(y1 - y0)) return false;
        havePrev = false;
    }
    return true;
}

const RenderVertex* SdlRenderer::SnapForSoftware(std::span<const RenderVertex> vertices,
                                                 const TextureEntry* entry) {
    // SDL's own rasteriser draws a pair of triangles that make an upright one-colour rectangle as a
    // blit of whole pixels, and it truncates the corners and the texel rectangle one by one: two
    // slices of a framed picture meeting at x = 30.6 end at 30 and start at 31, leaving a column
    // unpainted, and a slice edge at texel 12.99998 pulls in a column of its neighbour. Corners on
    // whole pixels meet exactly whichever way a rectangle is drawn; texture coordinates a hair past
    // the texel edge they stand for truncate to that edge.
    m_snapped.assign(vertices.begin(), vertices.end());
    const float vScale = entry && entry->rows < entry->height
                             ? static_cast<float>(entry->height) / static_cast<float>(entry->rows)
                             : 1.0f;
    const float uNudge = entry ? 1.0f / (256.0f * static_cast<float>(entry->width)) : 0.0f;
    const float vNudge = entry ? 1.0f / (256.0f * static_cast<float>(entry->rows)) : 0.0f;
    for (RenderVertex& s : m_snapped) {
        s.x = std::floor(s.x + 0.5f);
        s.y = std::floor(s.y + 0.5f);
        // Coordinates count the whole height; the texture holds only the rows written so far.
        s.v *= vScale;
        if (!entry) continue;
        if (s.u >= 0 && s.u < 1) s.u = std::min(s.u + uNudge, 1.0f);
        if (s.v >= 0 && s.v < 1) s.v = std::min(s.v + vNudge, 1.0f);
    }
    return m_snapped.data();
}

void SdlRenderer::EndFrame() {
    if (m_keepFrames && !m_target) m_keptFrame = ReadBack();
    SDL_RenderPresent(m_renderer);
}

bool SdlRenderer::BeginBase(Rgba8 clearColor, bool fresh) {
    if (!m_software || m_inBase || m_screenFormat == SDL_PIXELFORMAT_UNKNOWN) return false;
    const PixelSize out = OutputSize();
    if (out.width <= 0 || out.height <= 0) return false;
    if (m_base && !(m_baseSize == out)) {
        SDL_DestroyTexture(m_base);
        m_base = nullptr;
    }
    if (!m_base) {
        if (!fresh) return false; // what it held is gone with the old size
        m_base =
            SDL_CreateTexture(m_renderer, m_screenFormat, SDL_TEXTUREACCESS_TARGET, out.width, out.height);
        if (!m_base) {
            if (!m_baseFailureLogged)
                log.Error("no base of {} x {}: {}", out.width, out.height, SDL_GetError());
            m_baseFailureLogged = true;
            return false;
        }
        SDL_SetTextureBlendMode(m_base, SDL_BLENDMODE_NONE);
        m_baseSize = out;
    }
    if (SDL_SetRenderTarget(m_renderer, m_base) != 0) {
        if (!m_baseFailureLogged) log.Error("cannot draw into the base: {}", SDL_GetError());
        m_baseFailureLogged = true;
        return false;
    }
    m_inBase = true;
    m_areaOutsideBase = m_area;
    m_area.reset();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (fresh) {
        SDL_SetRenderDrawColor(m_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        SDL_RenderClear(m_renderer);
    }
    return true;
}

void SdlRenderer::EndBase() {
    if (!m_inBase) return;
    m_inBase = false;
    SDL_SetRenderTarget(m_renderer, nullptr);
    m_area = m_areaOutsideBase;
    if (m_area) {
        const SDL_Rect rect{m_area->x, m_area->y, m_area->width, m_area->height};
        SDL_RenderSetClipRect(m_renderer, &rect);
    } else {
        SDL_RenderSetClipRect(m_renderer, nullptr);
    }
}

void SdlRenderer::DrawBase() {
    if (!m_base || m_inBase || !(m_baseSize == OutputSize())) return;
    const SDL_Rect whole{0, 0, m_baseSize.width, m_baseSize.height};
    SDL_Rect rect = whole;
    if (m_area) {
        const SDL_Rect area{m_area->x, m_area->y, m_area->width, m_area->height};
        if (!SDL_IntersectRect(&area, &whole, &rect)) return;
    }
    // The same layout on both sides and no blending: a plain copy of the rows.
    if (SDL_RenderCopy(m_renderer, m_base, &rect, &rect) != 0 && !m_drawFailureLogged) {
        log.Error("base copy failed: {}", SDL_GetError());
        m_drawFailureLogged = true;
    }
}

std::optional<RgbaImage> SdlRenderer::ReadBack() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0 || w <= 0 || h <= 0) return std::nullopt;
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), w * 4) != 0) {
        log.Error("frame read-back failed: {}", SDL_GetError());
        return std::nullopt;
    }
    return image;
}

std::optional<RgbaImage> SdlRenderer::ReadPixels() {
    if (m_target) return ReadBack();
    return m_keptFrame;
}

PixelSize SdlRenderer::OutputSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0) return {};
    return {w, h};
}

bool SdlRenderer::SetVSync(bool on) {
    // SDL's own rasteriser has no display refresh to wait for: "vsync" there is a sleep inside each
    // present on SDL's own millisecond clock, beside the loop's pacing, so a frame waited up to twice
    // and the wait counted as the frame's work (a 6 ms loading frame took 16). The loop paces it.
    if (m_software && !m_target) return !on;
    return SDL_RenderSetVSync(m_renderer, on ? 1 : 0) == 0;
}

} // namespace pv
