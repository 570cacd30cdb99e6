#include "engine/render/TextureAtlas.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstring>

namespace pv {
namespace {
constexpr Logger kLog{"TextureAtlas"};
constexpr int kWhiteSize = 4;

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
    if (m_renderer) {
        // Nothing to hand over: every picture arrives later with its margin, and the rest of the page
        // is never sampled.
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

int TextureAtlas::UsedRows(int page) const {
    if (page < 0 || page >= PageCount()) return 0;
    return m_pages[static_cast<std::size_t>(page)].usedRows;
}

std::optional<PixelRect> TextureAtlas::Allocate(Page& page, int width, int height) {
    if (width > m_pageSize || height > m_pageSize) return std::nullopt;
    auto& sky = page.skyline;
    if (sky.empty()) sky.push_back({0, 0, m_pageSize});
    // Bottom-left: of the places starting at a step, the one whose top ends lowest, then the one
    // leaving the least room unused under it.
    std::size_t bestStep = sky.size();
    int bestY = 0, bestTop = 0, bestWaste = 0;
    for (std::size_t i = 0; i < sky.size(); ++i) {
        const int x = sky[i].x;
        if (x + width > m_pageSize) break;
        int y = 0;
        for (std::size_t j = i; j < sky.size() && sky[j].x < x + width; ++j)
            y = std::max(y, sky[j].y);
        const int top = y + height;
        if (top > m_pageSize) continue;
        int waste = 0;
        for (std::size_t j = i; j < sky.size() && sky[j].x < x + width; ++j)
            waste += (y - sky[j].y) * (std::min(sky[j].x + sky[j].width, x + width) - sky[j].x);
        if (bestStep == sky.size() || top < bestTop || (top == bestTop && waste < bestWaste)) {
            bestStep = i;
            bestY = y;
            bestTop = top;
            bestWaste = waste;
        }
    }
    if (bestStep == sky.size()) return std::nullopt;
    const int x = sky[bestStep].x;
    // The new step covers x .. x + width; the steps under it shrink or go.
    std::vector<Step> next;
    next.reserve(sky.size() + 2);
    for (std::size_t j = 0; j < bestStep; ++j)
        next.push_back(sky[j]);
    next.push_back({x, bestTop, width});
    for (std::size_t j = bestStep; j < sky.size(); ++j) {
        const int end = sky[j].x + sky[j].width;
        if (end <= x + width) continue;
        const int from = std::max(sky[j].x, x + width);
        next.push_back({from, sky[j].y, end - from});
    }
    // Neighbours at the same height merge, so the skyline stays short.
    sky.clear();
    for (const auto& step : next) {
        if (!sky.empty() && sky.back().y == step.y)
            sky.back().width += step.width;
        else
            sky.push_back(step);
    }
    page.usedRows = std::max(page.usedRows, bestTop);
    return PixelRect{x, bestY, width, height};
}

std::optional<TextureAtlas::Place> TextureAtlas::InsertInPage(int pageIndex, int width, int height,
                                                              const std::uint8_t* rgba, bool extrude) {
    if (pageIndex < 0 || pageIndex >= PageCount() || width <= 0 || height <= 0 || !rgba) return std::nullopt;
    Page& page = m_pages[static_cast<std::size_t>(pageIndex)];
    const int p = m_padding;
    auto cell = Allocate(page, width + 2 * p, height + 2 * p);
    if (!cell) return std::nullopt;
    Write(page, *cell, width, height, rgba, extrude);
    return Place{pageIndex, {cell->x + p, cell->y + p, width, height}, page.texture};
}

void TextureAtlas::Write(const Page& page, PixelRect cell, int width, int height, const std::uint8_t* rgba,
                         bool extrude) {
    if (!m_renderer || page.texture == 0) return;
    const int p = m_padding;
    // The cell with its margin: edge copies for pictures, clear for glyphs.
    const int cw = cell.width, ch = cell.height;
    m_block.assign(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch) * 4u, 0);
    for (int y = -p; y < height + p; ++y) {
        if (!extrude && (y < 0 || y >= height)) continue;
        const int sy = std::clamp(y, 0, height - 1);
        const std::uint8_t* src = rgba + static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) * 4u;
        std::uint8_t* dst = &m_block[static_cast<std::size_t>(y + p) * static_cast<std::size_t>(cw) * 4u];
        std::memcpy(dst + static_cast<std::size_t>(p) * 4u, src, static_cast<std::size_t>(width) * 4u);
        if (!extrude) continue;
        for (int x = 0; x < p; ++x) {
            std::memcpy(dst + static_cast<std::size_t>(x) * 4u, src, 4);
            std::memcpy(dst + static_cast<std::size_t>(p + width + x) * 4u,
                        src + static_cast<std::size_t>(width - 1) * 4u, 4);
        }
    }
    m_renderer->UpdateTexture(page.texture, cell, m_block.data());
    // Big pictures (a background) leave no big buffer behind.
    if (m_block.capacity() > 256u * 1024u) std::vector<std::uint8_t>().swap(m_block);
}

std::optional<TextureAtlas::Place> TextureAtlas::Insert(int width, int height, const std::uint8_t* rgba,
                                                        bool extrude) {
    if (width + 2 * m_padding > m_pageSize || height + 2 * m_padding > m_pageSize) return std::nullopt;
    for (int i = 0; i < PageCount(); ++i)
        if (auto place = InsertInPage(i, width, height, rgba, extrude)) return place;
    return InsertInPage(AddPage(), width, height, rgba, extrude);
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
    return Keep(name, place->rect, place->texture, border);
}

std::shared_ptr<const Sprite> TextureAtlas::Keep(const std::string& name, PixelRect rect, TextureId texture,
                                                 SpriteBorder border) {
    const Rect r{static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
                 static_cast<float>(rect.height)};
    auto sprite = Sprite::Create(name, texture, {m_pageSize, m_pageSize}, r, border);
    m_sprites.emplace(name, sprite);
    return sprite;
}

std::vector<std::shared_ptr<const Sprite>> TextureAtlas::AddAll(const std::vector<Picture>& pictures) {
    std::vector<std::shared_ptr<const Sprite>> out(pictures.size());
    std::vector<std::size_t> order(pictures.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto height = [&pictures](std::size_t i) {
        return pictures[i].image ? pictures[i].image->height : 0;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&height](std::size_t a, std::size_t b) { return height(a) > height(b); });
    struct Placed {
        std::size_t index;
        int page;
        PixelRect cell;
    };
    std::vector<Placed> placed;
    const int p = m_padding;
    for (const std::size_t i : order) {
        const Picture& picture = pictures[i];
        if (auto found = Find(picture.name)) {
            out[i] = std::move(found);
            continue;
        }
        if (!picture.image || !picture.image->Valid()) {
            kLog.Debug("'{}' is not a whole RGBA picture; not packed", picture.name);
            continue;
        }
        const int w = picture.image->width + 2 * p, h = picture.image->height + 2 * p;
        if (w > m_pageSize || h > m_pageSize) {
            kLog.Debug("'{}' ({}x{}) is larger than a page of {}; not packed", picture.name,
                       picture.image->width, picture.image->height, m_pageSize);
            continue;
        }
        std::optional<PixelRect> cell;
        int page = 0;
        for (; page < PageCount() && !cell; ++page)
            cell = Allocate(m_pages[static_cast<std::size_t>(page)], w, h);
        if (cell) {
            --page;
        } else {
            page = AddPage();
            cell = Allocate(m_pages[static_cast<std::size_t>(page)], w, h);
        }
        if (cell) placed.push_back({i, page, *cell});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.cell.y + a.cell.height > b.cell.y + b.cell.height;
    });
    for (const Placed& at : placed) {
        const Picture& picture = pictures[at.index];
        const Page& page = m_pages[static_cast<std::size_t>(at.page)];
        Write(page, at.cell, picture.image->width, picture.image->height, picture.image->pixels.data(), true);
        out[at.index] =
            Keep(picture.name, {at.cell.x + p, at.cell.y + p, picture.image->width, picture.image->height},
                 page.texture, picture.border);
    }
    return out;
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
