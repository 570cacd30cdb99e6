#pragma once
// Packs many small pictures (tile faces, icons, glyphs) into a few large textures, so that graphics
// drawn one after another share a texture and the scene renderer can merge them into one draw call.
//
//     TextureAtlas atlas(&renderer);                 // pages of 2048 x 2048
//     auto face = atlas.Add("tile_3", rgbaImage);    // a sprite over its place in a page
//     sceneRenderer.SetWhiteSprite(atlas.White());   // plain-colour graphics batch with the rest
//
// Pages are filled along a skyline: each picture goes where its top ends lowest, beside pictures of
// other heights, so a page's used rows grow with what it holds (the window's renderer keeps in memory
// only the rows written). Every picture gets a margin of `padding` pixels filled with copies
// of its edge pixels, so linear filtering never pulls in a neighbour. Each picture goes to the renderer
// with its margin as one block and the atlas keeps no copy of its pages' pixels; without a renderer
// nothing is uploaded and its sprites carry no texture (layout-only tests and tools). The atlas owns
// its textures: it must outlive the sprites it hands out.
//
// A batch too big to write in one frame (the loading screen's pictures, some 12 MiB) is staged:
//
//     atlas.SetStepBytes(1 << 20);                   // then, once a frame: atlas.WriteStep();
//     auto sprites = atlas.AddAll(pictures);         // placed now, written over the next frames
//     atlas.WhenWritten([] { /* now the sprites may be drawn */ });

#include "engine/render/Sprite.h"
#include "platform/Renderer.h"
#include "platform/RgbaImage.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class TextureAtlas {
public:
    explicit TextureAtlas(Renderer* renderer = nullptr, int pageSize = 2048, int padding = 2);
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Packs a picture under `name`; adding a name again answers the sprite already packed. Null (and
    // one log line) for a malformed picture or one larger than a page.
    std::shared_ptr<const Sprite> Add(const std::string& name, const RgbaImage& image,
                                      SpriteBorder border = {});
    std::shared_ptr<const Sprite> Add(const std::string& name, int width, int height,
                                      const std::uint8_t* rgba, SpriteBorder border = {});
    // Several pictures at once: all are placed first (taller ones first), then written bottom row
    // first, so a page whose texture grows as it is written grows once for the lot instead of every
    // few pictures. Answers a sprite per picture, in their order (null as Add would answer null).
    // With a step size set (SetStepBytes) the pixels follow over later WriteStep calls instead: the
    // sprites are answered at once, but show their picture only once Writing() is false.
    struct Picture {
        std::string name;
        std::shared_ptr<const RgbaImage> image;
        SpriteBorder border;
    };
    std::vector<std::shared_ptr<const Sprite>> AddAll(const std::vector<Picture>& pictures);

    // Spreads AddAll's writes over frames: each WriteStep hands the renderer about `bytes` of them
    // (whole rows, at least one), bottom rows first. A write that first reaches a page's lowest row
    // so far goes alone, one row, so a step that makes the page's texture grow does nothing else
    // (AddAll makes the first of them itself, and the step after it writes nothing).
    // 0 (the default): AddAll writes everything at once.
    void SetStepBytes(std::size_t bytes) { m_stepBytes = bytes; }
    // Whether pictures placed by AddAll still wait for some of their pixels.
    bool Writing() const { return !m_staged.empty(); }
    // Once a frame while Writing(); does nothing otherwise.
    void WriteStep();
    // Runs `done` once every picture placed so far is written: at once when none waits, else at the
    // end of the step that writes the last row.
    void WhenWritten(std::function<void()> done);
    std::shared_ptr<const Sprite> Find(std::string_view name) const;
    // A small white square in the first page, for graphics that draw a plain colour.
    std::shared_ptr<const Sprite> White();

    // Where a picture landed: the page and its pixel rectangle (without the margin).
    struct Place {
        int page = 0;
        PixelRect rect;
        TextureId texture = 0;
    };
    // Places a width x height RGBA block in page `page` only; none when it has no room. `extrude`
    // fills the margin with the block's edge pixels (pictures); without it the margin stays clear
    // (glyphs, whose edges are clear anyway).
    std::optional<Place> InsertInPage(int page, int width, int height, const std::uint8_t* rgba,
                                      bool extrude);
    // Places a block in the first page with room, opening a new page when none has.
    std::optional<Place> Insert(int width, int height, const std::uint8_t* rgba, bool extrude);
    int AddPage();

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    int PageSize() const { return m_pageSize; }
    TextureId PageTexture(int page) const;
    // The rows of a page in use, from the top: what its texture has to hold.
    int UsedRows(int page) const;

private:
    // One step of the skyline: columns x .. x + width - 1 are taken down to row y.
    struct Step {
        int x = 0, y = 0, width = 0;
    };
    struct Page {
        std::vector<Step> skyline;
        int usedRows = 0;
        int writtenRows = 0; // the lowest row written so far, plus one
        TextureId texture = 0;
    };
    // A picture placed by AddAll whose rows 0 .. rowsLeft - 1 (of its cell) are still to be written.
    struct Staged {
        std::shared_ptr<const RgbaImage> image;
        int page = 0;
        PixelRect cell;
        int rowsLeft = 0;
    };
    std::optional<PixelRect> Allocate(Page& page, int width, int height);
    // Writes a block into its cell (the block with its margin) of `page`.
    void Write(Page& page, PixelRect cell, int width, int height, const std::uint8_t* rgba, bool extrude);
    // Rows `from` .. `to` - 1 of the cell only (counted from the cell's top, margin included).
    void WriteRows(Page& page, PixelRect cell, int from, int to, int width, int height,
                   const std::uint8_t* rgba, bool extrude);
    // Whether the next staged write reaches below every row of its page written so far.
    bool Deeper(const Staged& staged) const;
    // The lowest `rows` rows still to write of the first staged picture; answers the bytes written.
    std::size_t WriteStaged(int rows);
    std::shared_ptr<const Sprite> Keep(const std::string& name, PixelRect rect, TextureId texture,
                                       SpriteBorder border);

    Renderer* m_renderer;
    int m_pageSize;
    int m_padding;
    std::vector<Page> m_pages;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> m_sprites;
    std::shared_ptr<const Sprite> m_white;
    std::vector<std::uint8_t> m_block; // one picture with its margin on its way to the renderer
    std::size_t m_stepBytes = 0;
    std::deque<Staged> m_staged; // lowest cells first
    bool m_restStep = false;     // AddAll grew a page: the next step writes nothing
    std::vector<std::function<void()>> m_whenWritten;
};

} // namespace pv
