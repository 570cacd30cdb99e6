/*
 * Checks draw calls and texture updates and keeps copies of what passes. Between BeginFrame and
 * EndFrame, Draw appends to m_frame; EndFrame notes the number of calls and hands the list over to
 * m_lastFrame. Textures live in a separate map by id and outlast frames, and their pixel storage
 * grows as rows are written.
 */
#include "backends/headless/RecordingRenderer.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstring>

namespace pv {
namespace {

constexpr Logger kLog{"RecordingRenderer"};
// Larger than any texture a phone GPU takes; also keeps width * height * 4 far from overflowing.
constexpr int kMaxTextureSide = 16384;

} // namespace

// Answers 0 for a refused size. Real ids start at 1, and Draw accepts 0 without looking it up.
TextureId RecordingRenderer::CreateTexture(int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
        kLog.Error("texture of {} x {} refused", width, height);
        return 0;
    }
    RgbaImage image;
    image.width = width;
    image.height = height;
    // Widened before multiplying; the largest size, 16384 x 16384, comes to 1,073,741,824 bytes.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    // A texture to be filled later gets its rows as they are written, not a page of zeros.
    if (rgba && m_keepPixels) image.pixels.assign(rgba, rgba + bytes);
    // Ids only count up, so a destroyed texture's id is not handed to the next one.
    const TextureId id = m_nextTexture++;
    m_textures.emplace(id, std::move(image));
    return id;
}

bool RecordingRenderer::UpdateTexture(TextureId texture, PixelRect area, const std::uint8_t* rgba) {
    auto it = m_textures.find(texture);
    if (it == m_textures.end() || !rgba) return false;
    RgbaImage& image = it->second;
    // Subtracting from the image size avoids the overflow that x + width could cause. In an image
    // 100 wide, x = 90 leaves 10, so a width of 20 is refused.
    if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0 ||
        area.width > image.width - area.x || area.height > image.height - area.y)
        return false;
    // Counts accepted updates even when no pixels are kept.
    ++m_textureRevision;
    if (!m_keepPixels) return true;
    const std::size_t pitch = static_cast<std::size_t>(image.width) * 4u;
    const std::size_t rowsNeeded = static_cast<std::size_t>(area.y + area.height);
    // Grows only to the bottom of the area: at 100 pixels wide, y = 10 and height 5 need 15 rows
    // of 400 bytes, or 6000. Skipped rows are zero.
    if (image.pixels.size() < rowsNeeded * pitch) image.pixels.resize(rowsNeeded * pitch, 0);
    const std::size_t row = static_cast<std::size_t>(area.width) * 4u;
    for (int y = 0; y < area.height; ++y) {
        const std::size_t at = (static_cast<std::size_t>(area.y + y) * static_cast<std::size_t>(image.width) +
                                static_cast<std::size_t>(area.x)) *
                               4u;
        // Source rows are packed at the area's width, while target rows lie a full image width
        // apart.
        std::memcpy(image.pixels.data() + at, rgba + static_cast<std::size_t>(y) * row, row);
    }
    return true;
}

void RecordingRenderer::DestroyTexture(TextureId texture) {
    m_textures.erase(texture);
}

void RecordingRenderer::BeginFrame(Rgba8 clearColor) {
    // The dropped frame gets no entry in m_callsPerFrame.
    if (m_inFrame) kLog.Error("BeginFrame inside a frame; the unfinished frame is dropped");
    m_inFrame = true;
    m_clearColor = clearColor;
    m_frame.clear();
}

void RecordingRenderer::Reject(const char* why) {
    ++m_rejected;
    kLog.Error("draw call rejected: {}", why);
}

// The checks come before any copying, so a rejected call leaves the frame unchanged and is counted
// once, for the first check it fails. An empty index list passes.
void RecordingRenderer::Draw(const DrawCall& call) {
    if (!m_inFrame) {
        Reject("outside a frame");
        return;
    }
    if (call.indices.size() % 3 != 0) {
        Reject("index count is not a multiple of three");
        return;
    }
    const std::size_t vertexCount = call.vertices.size();
    if (std::any_of(call.indices.begin(), call.indices.end(),
                    [vertexCount](std::uint32_t i) { return i >= vertexCount; })) {
        Reject("index outside the vertex list");
        return;
    }
    if (call.texture != 0 && m_textures.find(call.texture) == m_textures.end()) {
        Reject("unknown texture");
        return;
    }
    // A clip of zero width or height is accepted.
    if (call.clip && (call.clip->width < 0 || call.clip->height < 0)) {
        Reject("clip rectangle of negative size");
        return;
    }
    RecordedDraw draw;
    draw.texture = call.texture;
    draw.vertices.assign(call.vertices.begin(), call.vertices.end());
    draw.indices.assign(call.indices.begin(), call.indices.end());
    draw.clip = call.clip;
    m_frame.push_back(std::move(draw));
}

void RecordingRenderer::EndFrame() {
    if (!m_inFrame) {
        kLog.Error("EndFrame without BeginFrame");
        return;
    }
    m_inFrame = false;
    m_callsPerFrame.push_back(m_frame.size());
    // After the swap m_frame holds the older frame, so it is cleared for the next one.
    m_lastFrame.swap(m_frame);
    m_frame.clear();
}

// Fills out the stored image itself, which is why m_textures is mutable. The pointer is valid
// until the texture is destroyed.
const RgbaImage* RecordingRenderer::TexturePixels(TextureId texture) const {
    auto it = m_textures.find(texture);
    if (it == m_textures.end()) return nullptr;
    RgbaImage& image = it->second;
    // The rows not written yet read as clear.
    if (m_keepPixels)
        image.pixels.resize(
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4u, 0);
    return &image;
}

// Counts what is stored now: a 100 x 100 texture with 15 rows written counts 6000 bytes, and 40000
// once TexturePixels has filled it out.
std::size_t RecordingRenderer::TextureBytes() const {
    std::size_t bytes = 0;
    for (const auto& [id, image] : m_textures)
        bytes += image.pixels.size();
    return bytes;
}

} // namespace pv
