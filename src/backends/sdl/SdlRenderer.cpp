#include "backends/sdl/SdlRenderer.h"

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

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target, bool software)
    : m_renderer(renderer), m_target(target), m_software(software),
      // The software rasteriser copies texels fastest when textures are laid out like its target.
      m_textureFormat(target ? target->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32)) {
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
    return std::unique_ptr<SdlRenderer>(
        new SdlRenderer(renderer, nullptr, (info.flags & SDL_RENDERER_SOFTWARE) != 0));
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
    // A quarter more at least (few copies), in whole steps of the first size (little left unused).
    const int wanted = std::max(rowsNeeded, entry.rows + entry.rows / 4);
    const int rows = std::min(entry.height, (wanted + kFirstRows - 1) / kFirstRows * kFirstRows);
    SDL_Texture* grown = MakeTexture(entry.width, rows);
    if (!grown) return false;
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
    SDL_DestroyTexture(it->second.texture);
    m_textures.erase(it);
}

void SdlRenderer::BeginFrame(Rgba8 clearColor) {
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(m_renderer);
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
    if (call.clip) {
        // An empty clip shows nothing; SDL would read it as "no clipping" on some drivers.
        if (call.clip->width <= 0 || call.clip->height <= 0) return;
        const SDL_Rect rect{call.clip->x, call.clip->y, call.clip->width, call.clip->height};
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
    const RenderVertex* v = m_software ? SnapForSoftware(call.vertices, entry) : call.vertices.data();
    if (SDL_RenderGeometryRaw(m_renderer, texture, &v->x, kVertexStride,
                              reinterpret_cast<const SDL_Color*>(&v->color), kVertexStride, &v->u,
                              kVertexStride, static_cast<int>(call.vertices.size()), call.indices.data(),
                              static_cast<int>(call.indices.size()), 4) != 0) {
        // Once is enough: a driver that cannot draw geometry will fail every frame the same way.
        if (!m_drawFailureLogged) log.Error("geometry draw failed: {}", SDL_GetError());
        m_drawFailureLogged = true;
    }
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
