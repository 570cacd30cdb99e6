#include "engine/render/TextureAtlas.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstring>

namespace pv {
namespace {
constexpr Logger kLog{"TextureAtlas"};
constexpr int kWhiteSize = 4;

std::size_t Offset(int pageSize, int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(pageSize) + static_cast<std::size_t>(x)) *
           4u;
}
} // namespace

TextureAtlas::TextureAtlas(Renderer* renderer, int pageSize, int padding)
    : m_renderer(renderer), m_pageSize(std::clamp(pageSize, 16, 8192)),
      m_padding(std::clamp(padding, 0, 16)) {}

TextureAtlas::~TextureAtlas() {
    if (!m_renderer) return;
    for (auto& page : m_pages)
        m_renderer->DestroyTexture(page.texture);
}

int TextureAtlas::AddPage() {
    Page page;
    page.pixels.assign(static_cast<std::size_t>(m_pageSize) * static_cast<std::size_t>(m_pageSize) * 4u, 0);
    if (m_renderer) {
        // A new page is clear: no pixels to hand over (converting 16 MB of zeros cost ~50 ms).
        page.texture = m_renderer->CreateTexture(m_pageSize, m_pageSize, nullptr);
        if (page.texture == 0) kLog.Error("the renderer could not make a {0}x{0} page", m_pageSize);
    }
    m_pages.push_back(std::move(page));
    return static_cast<int>(m_pages.size()) - 1;
}

TextureId TextureAtlas::PageTexture(int page) const {
    if (page < 0 || page >= PageCount()) return 0;
    return m_pages[static_cast<std::size_t>(page)].texture;
}

const std::vector<std::uint8_t>& TextureAtlas::PagePixels(int page) const {
    static const std::vector<std::uint8_t> none;
    if (page < 0 || page >= PageCount()) return none;
    return m_pages[static_cast<std::size_t>(page)].pixels;
}

std::optional<PixelRect> TextureAtlas::Allocate(Page& page, int width, int height) {
    // Best fit among the open shelves: the lowest one tall enough, so short glyphs do not waste the
    // shelves of tall pictures.
    Shelf* best = nullptr;
    for (auto& shelf : page.shelves)
        if (shelf.height >= height && shelf.x + width <= m_pageSize && (!best || shelf.height < best->height))
            best = &shelf;
    // A much taller shelf wastes more than a new one would.
    if (best && best->height > height + height / 2 && page.nextY + height <= m_pageSize) best = nullptr;
    if (!best) {
        if (page.nextY + height > m_pageSize || width > m_pageSize) return std::nullopt;
        page.shelves.push_back({page.nextY, height, 0});
        page.nextY += height;
        best = &page.shelves.back();
    }
    PixelRect r{best->x, best->y, width, height};
    best->x += width;
    return r;
}

std::optional<TextureAtlas::Place> TextureAtlas::InsertInPage(int pageIndex, int width, int height,
                                                              const std::uint8_t* rgba, bool extrude) {
    if (pageIndex < 0 || pageIndex >= PageCount() || width <= 0 || height <= 0 || !rgba) return std::nullopt;
    Page& page = m_pages[static_cast<std::size_t>(pageIndex)];
    const int p = m_padding;
    auto cell = Allocate(page, width + 2 * p, height + 2 * p);
    if (!cell) return std::nullopt;
    const int x0 = cell->x + p, y0 = cell->y + p;
    for (int y = -p; y < height + p; ++y) {
        if (!extrude && (y < 0 || y >= height)) continue;
        const int sy = std::clamp(y, 0, height - 1);
        for (int x = -p; x < width + p; ++x) {
            if (!extrude && (x < 0 || x >= width)) continue;
            const int sx = std::clamp(x, 0, width - 1);
            std::memcpy(&page.pixels[Offset(m_pageSize, x0 + x, y0 + y)],
                        rgba + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(sx)) *
                                   4u,
                        4);
        }
    }
    Upload(page, *cell);
    return Place{pageIndex, {x0, y0, width, height}, page.texture};
}

std::optional<TextureAtlas::Place> TextureAtlas::Insert(int width, int height, const std::uint8_t* rgba,
                                                        bool extrude) {
    if (width + 2 * m_padding > m_pageSize || height + 2 * m_padding > m_pageSize) return std::nullopt;
    for (int i = 0; i < PageCount(); ++i)
        if (auto place = InsertInPage(i, width, height, rgba, extrude)) return place;
    return InsertInPage(AddPage(), width, height, rgba, extrude);
}

void TextureAtlas::Upload(Page& page, PixelRect area) {
    if (!m_renderer || page.texture == 0) return;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(area.width) *
                                    static_cast<std::size_t>(area.height) * 4u);
    const std::size_t row = static_cast<std::size_t>(area.width) * 4u;
    for (int y = 0; y < area.height; ++y)
        std::memcpy(&block[static_cast<std::size_t>(y) * row],
                    &page.pixels[Offset(m_pageSize, area.x, area.y + y)], row);
    m_renderer->UpdateTexture(page.texture, area, block.data());
}

std::shared_ptr<const Sprite> TextureAtlas::Add(const std::string& name, const RgbaImage& image,
                                                SpriteBorder border) {
    if (!image.Valid()) {
        kLog.Debug("'{}' is not a whole RGBA picture; not packed", name);
        return nullptr;
    }
    return Add(name, image.width, image.height, image.pixels.data(), border);
}

std::shared_ptr<const Sprite> TextureAtlas::Add(const std::string& name, int width, int height,
                                                const std::uint8_t* rgba, SpriteBorder border) {
    if (auto found = Find(name)) return found;
    if (width <= 0 || height <= 0 || !rgba) {
        kLog.Debug("'{}' has no pixels; not packed", name);
        return nullptr;
    }
    auto place = Insert(width, height, rgba, true);
    if (!place) {
        kLog.Debug("'{}' ({}x{}) is larger than a page of {}; not packed", name, width, height, m_pageSize);
        return nullptr;
    }
    const Rect r{static_cast<float>(place->rect.x), static_cast<float>(place->rect.y),
                 static_cast<float>(width), static_cast<float>(height)};
    auto sprite = Sprite::Create(name, place->texture, {m_pageSize, m_pageSize}, r, border);
    m_sprites.emplace(name, sprite);
    return sprite;
}

std::shared_ptr<const Sprite> TextureAtlas::Find(std::string_view name) const {
    auto it = m_sprites.find(name);
    return it == m_sprites.end() ? nullptr : it->second;
}

std::shared_ptr<const Sprite> TextureAtlas::White() {
    if (m_white) return m_white;
    std::vector<std::uint8_t> white(kWhiteSize * kWhiteSize * 4, 255);
    if (m_pages.empty()) AddPage();
    auto place = InsertInPage(0, kWhiteSize, kWhiteSize, white.data(), true);
    if (!place) place = Insert(kWhiteSize, kWhiteSize, white.data(), true);
    if (!place) return nullptr;
    // Only the inner texels: sampling there never touches anything but white.
    const Rect inner{static_cast<float>(place->rect.x + 1), static_cast<float>(place->rect.y + 1),
                     kWhiteSize - 2.0f, kWhiteSize - 2.0f};
    m_white = Sprite::Create("white", place->texture, {m_pageSize, m_pageSize}, inner);
    return m_white;
}

} // namespace pv
