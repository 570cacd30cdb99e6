#pragma once
// A renderer that draws nothing and remembers everything: the draw calls of the frame being built and
// of the last finished one (texture, vertices, indices, clip), how many calls every frame made, and
// the textures with their pixels. Tests assert on what would have reached the screen.
//
// A texture made without pixels (an atlas page, filled later) holds only the rows written so far;
// TexturePixels fills in the rest with zeros when it is asked. Made with `keepPixels` false it keeps
// no pixels at all, only sizes: a headless run that takes no pictures spends no memory on them.
//
// Calls a real backend would reject (bad indices, unknown texture, drawing outside a frame) are not
// recorded; they are counted and logged, so a faulty mesh shows up in the test that made it.

#include "platform/Renderer.h"

#include <map>
#include <vector>

namespace pv {

struct RecordedDraw {
    TextureId texture = 0;
    std::vector<RenderVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::optional<PixelRect> clip;
};

class RecordingRenderer final : public Renderer {
public:
    explicit RecordingRenderer(PixelSize outputSize = {1080, 1920}, bool keepPixels = true)
        : m_outputSize(outputSize), m_keepPixels(keepPixels) {}

    TextureId CreateTexture(int width, int height, const std::uint8_t* rgba) override;
    bool UpdateTexture(TextureId texture, PixelRect area, const std::uint8_t* rgba) override;
    void DestroyTexture(TextureId texture) override;
    void BeginFrame(Rgba8 clearColor) override;
    void Draw(const DrawCall& call) override;
    void EndFrame() override;
    // Nothing is rasterised, so there is no frame to read back: none.
    std::optional<RgbaImage> ReadPixels() override { return std::nullopt; }
    PixelSize OutputSize() const override { return m_outputSize; }
    std::uint64_t TextureRevision() const override { return m_textureRevision; }

    void SetOutputSize(PixelSize size) { m_outputSize = size; }

    const std::vector<RecordedDraw>& LastFrame() const { return m_lastFrame; }
    const std::vector<RecordedDraw>& CurrentFrame() const { return m_frame; }
    // Draw calls of every finished frame, oldest first.
    const std::vector<std::size_t>& DrawCallsPerFrame() const { return m_callsPerFrame; }
    std::size_t FrameCount() const { return m_callsPerFrame.size(); }
    Rgba8 LastClearColor() const { return m_clearColor; }
    bool InFrame() const { return m_inFrame; }
    std::size_t RejectedDraws() const { return m_rejected; }

    std::size_t TextureCount() const { return m_textures.size(); }
    // The texture's current pixels, or null for an unknown id; without pixels kept, its size alone.
    const RgbaImage* TexturePixels(TextureId texture) const;
    // The pixels held, at four bytes a pixel.
    std::size_t TextureBytes() const;
    bool KeepsPixels() const { return m_keepPixels; }

private:
    void Reject(const char* why);

    PixelSize m_outputSize;
    bool m_keepPixels;
    // Pixels of the rows written so far (all of them for a texture made from pixels).
    mutable std::map<TextureId, RgbaImage> m_textures;
    TextureId m_nextTexture = 1;
    std::uint64_t m_textureRevision = 0;
    std::vector<RecordedDraw> m_frame;
    std::vector<RecordedDraw> m_lastFrame;
    std::vector<std::size_t> m_callsPerFrame;
    Rgba8 m_clearColor;
    bool m_inFrame = false;
    std::size_t m_rejected = 0;
};

} // namespace pv
