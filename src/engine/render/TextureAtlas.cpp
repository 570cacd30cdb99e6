/*
 * Packs RGBA blocks into square pages along a skyline and sends each block, margin included, to
 * the renderer. Allocate reserves a cell, WriteRows builds its bytes in the shared m_block and
 * uploads them, and Keep turns the place into a named sprite. Add does this in one go, while
 * AddAll reserves its cells first and then writes them or queues them in m_staged, which WriteStep
 * drains from the front within a byte budget. Rows count downwards from a page's top, and a
 * reserved cell is not given back while the atlas lives.
 */
#include "engine/render/TextureAtlas.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pv {
namespace {
constexpr Logger kLog{"TextureAtlas"};
// White() drops one texel on each side, so 4 leaves a 2 x 2 area to sample.
constexpr int kWhiteSize = 4;

} // namespace

// Values out of range are pulled to the nearest bound, not refused. The extremes can leave no room
// at all: with a page of 16 and a padding of 16 even a single pixel needs a cell of 33.
TextureAtlas::TextureAtlas(Renderer* renderer, int pageSize, int padding)
    : m_renderer(renderer), m_pageSize(std::clamp(pageSize, 16, 8192)),
      m_padding(std::clamp(padding, 0, 16)) {}

// The textures go back through the raw renderer pointer, so the renderer has to outlive the atlas.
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
        // The page is kept even so: it takes places like any other, WriteRows skips it, and its
        // sprites carry texture 0.
        if (page.texture == 0) kLog.Error("the renderer could not make a {0}x{0} page", m_pageSize);
    }
    // Growing the vector can move the pages, so a Page reference taken before this call must not
    // be used after it.
    m_pages.push_back(std::move(page));
    return static_cast<int>(m_pages.size()) - 1;
}

TextureId TextureAtlas::PageTexture(int page) const {
    if (page < 0 || page >= PageCount()) return 0;
    return m_pages[static_cast<std::size_t>(page)].texture;
}

// Counts reserved rows, so while a staged batch is waiting this can be ahead of the rows really
// written.
int TextureAtlas::UsedRows(int page) const {
    if (page < 0 || page >= PageCount()) return 0;
    return m_pages[static_cast<std::size_t>(page)].usedRows;
}

// Takes sizes with the margin included. The steps run from left to right and cover the page's full
// width without gaps or overlaps; the search relies on that and the rebuild below keeps it. In a
// page of 100, a 30 x 20 cell goes to (0, 0) and leaves steps {0, 20, 30} and {30, 0, 70}. A 40 x
// 10 cell would then end at row 30 on the first step but at row 10 on the second, so it goes to
// (30, 0).
std::optional<PixelRect> TextureAtlas::Allocate(Page& page, int width, int height) {
    if (width > m_pageSize || height > m_pageSize) return std::nullopt;
    auto& sky = page.skyline;
    // A fresh page is one flat step at row 0 across the full width.
    if (sky.empty()) sky.push_back({0, 0, m_pageSize});
    // Bottom-left: of the places starting at a step, the one whose top ends lowest, then the one
    // leaving the least room unused under it.
    std::size_t bestStep = sky.size();
    int bestY = 0, bestTop = 0, bestWaste = 0;
    for (std::size_t i = 0; i < sky.size(); ++i) {
        const int x = sky[i].x;
        // Steps are sorted by x, so if this one sticks out on the right, all later ones do too.
        if (x + width > m_pageSize) break;
        // The cell can start no higher than the deepest step it spans.
        int y = 0;
        for (std::size_t j = i; j < sky.size() && sky[j].x < x + width; ++j)
            y = std::max(y, sky[j].y);
        const int top = y + height;
        if (top > m_pageSize) continue;
        // Counts the free texels that would be shut in above the cell. Over steps {0, 20, 30} and
        // {30, 0, 70}, a cell 50 wide at x = 0 starts at row 20 and wastes 20 rows of 20 columns,
        // 400 texels.
        int waste = 0;
        for (std::size_t j = i; j < sky.size() && sky[j].x < x + width; ++j)
            waste += (y - sky[j].y) * (std::min(sky[j].x + sky[j].width, x + width) - sky[j].x);
        // bestStep equal to the size means nothing has been found yet. The comparisons are strict,
        // so on a full tie the leftmost place stays.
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
    // Steps that end under the new cell vanish; one that reaches past its right edge keeps the
    // part beyond at its old row. A 40 wide cell at x = 30 cuts {30, 0, 70} down to {70, 0, 30}.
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
    // A later cell may end higher than an earlier one, so the count must not simply follow the
    // last cell.
    page.usedRows = std::max(page.usedRows, bestTop);
    return PixelRect{x, bestY, width, height};
}

// `rgba` must hold width * height * 4 bytes, and they are uploaded before this returns, even while
// a staged batch waits. The answered rectangle leaves the margin out: with a padding of 2, a cell
// at (10, 20) gives a picture at (12, 22).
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

void TextureAtlas::Write(Page& page, PixelRect cell, int width, int height, const std::uint8_t* rgba,
                         bool extrude) {
    WriteRows(page, cell, 0, cell.height, width, height, rgba, extrude);
    // Big pictures (a background) leave no big buffer behind; a staged batch keeps it until done.
    if (m_block.capacity() > 256u * 1024u && !Writing()) std::vector<std::uint8_t>().swap(m_block);
}

void TextureAtlas::WriteRows(Page& page, PixelRect cell, int from, int to, int width, int height,
                             const std::uint8_t* rgba, bool extrude) {
    if (!m_renderer || page.texture == 0 || from >= to) return;
    const int p = m_padding;
    // The cell's rows with their margin: edge copies for pictures, clear for glyphs.
    const int cw = cell.width;
    const std::size_t rowBytes = static_cast<std::size_t>(cw) * 4u;
    // Zeroing the whole block wipes what the previous upload left and gives glyphs their clear
    // margin, since the loop below skips their margin rows.
    m_block.assign(rowBytes * static_cast<std::size_t>(to - from), 0);
    for (int row = from; row < to; ++row) {
        const int y = row - p;
        if (!extrude && (y < 0 || y >= height)) continue;
        // Margin rows borrow the nearest picture row. With a padding of 2 and a height of 10, cell
        // rows 0 and 1 repeat picture row 0, and rows 12 and 13 repeat row 9.
        const int sy = std::clamp(y, 0, height - 1);
        const std::uint8_t* src = rgba + static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) * 4u;
        std::uint8_t* dst = &m_block[static_cast<std::size_t>(row - from) * rowBytes];
        std::memcpy(dst + static_cast<std::size_t>(p) * 4u, src, static_cast<std::size_t>(width) * 4u);
        if (!extrude) continue;
        // The side margins repeat the row's first and last pixel. In margin rows the source is
        // already an edge row, so the corners fill with the corner pixels.
        for (int x = 0; x < p; ++x) {
            std::memcpy(dst + static_cast<std::size_t>(x) * 4u, src, 4);
            std::memcpy(dst + static_cast<std::size_t>(p + width + x) * 4u,
                        src + static_cast<std::size_t>(width - 1) * 4u, 4);
        }
    }
    // The block begins at row `from`, not at the cell's top, hence the offset. The next call
    // overwrites m_block, so the renderer must be done with these bytes when UpdateTexture
    // returns.
    m_renderer->UpdateTexture(page.texture, {cell.x, cell.y + from, cw, to - from}, m_block.data());
    page.writtenRows = std::max(page.writtenRows, cell.y + to);
}

// Compares the end of the unwritten rows with the page's mark. A cell at row 100 with 50 rows left
// ends at 150, deeper than a mark of 120; writing its last row moves the mark to 150, and the
// remaining 49 rows no longer count as deeper.
bool TextureAtlas::Deeper(const Staged& staged) const {
    return staged.cell.y + staged.rowsLeft > m_pages[static_cast<std::size_t>(staged.page)].writtenRows;
}

// Needs a non-empty queue. Rows go from the bottom up: with 50 left and 10 asked for, it writes
// cell rows 40 to 49.
std::size_t TextureAtlas::WriteStaged(int rows) {
    Staged& staged = m_staged.front();
    rows = std::clamp(rows, 1, staged.rowsLeft);
    const RgbaImage& image = *staged.image;
    WriteRows(m_pages[static_cast<std::size_t>(staged.page)], staged.cell, staged.rowsLeft - rows,
              staged.rowsLeft, image.width, image.height, image.pixels.data(), true);
    staged.rowsLeft -= rows;
    // Worked out before the pop below, which destroys the entry `staged` refers to.
    const std::size_t bytes =
        static_cast<std::size_t>(rows) * static_cast<std::size_t>(staged.cell.width) * 4u;
    if (staged.rowsLeft == 0) m_staged.pop_front(); // its picture goes with it
    return bytes;
}

void TextureAtlas::WriteStep() {
    if (m_restStep) {
        // AddAll grew a page this frame: that is enough for one frame.
        m_restStep = false;
        return;
    }
    // A step size of 0 set while pictures still wait lifts the limit, so they are not stuck in the
    // queue.
    const std::size_t budget = m_stepBytes > 0 ? m_stepBytes : SIZE_MAX;
    std::size_t spent = 0;
    while (!m_staged.empty() && spent < budget) {
        const Staged& next = m_staged.front();
        // Below every row written so far the renderer may have to grow the page's texture: that
        // write goes alone and small, so growing is all its step does.
        const bool deeper = Deeper(next);
        if (deeper && spent > 0) break;
        const std::size_t rowBytes = static_cast<std::size_t>(next.cell.width) * 4u;
        // Rounds down to whole rows: a budget of 1048576 bytes and a cell 516 wide (2064 bytes a
        // row) give 508 rows.
        const int rows = deeper ? 1
                                : static_cast<int>(std::min<std::size_t>(
                                      (budget - spent) / rowBytes, static_cast<std::size_t>(next.rowsLeft)));
        // With nothing spent yet a count of 0 goes on, and WriteStaged raises it to 1, so a budget
        // smaller than one row still makes progress.
        if (rows == 0 && spent > 0) break; // not one more whole row: the next step starts with it
        spent += WriteStaged(rows);
        if (deeper) break;
    }
    if (!m_staged.empty()) return;
    if (m_block.capacity() > 256u * 1024u) std::vector<std::uint8_t>().swap(m_block);
    if (m_whenWritten.empty()) return;
    // Taken out before any of them runs, so a callback may call WhenWritten or AddAll without
    // changing the list being walked.
    auto waiting = std::move(m_whenWritten);
    m_whenWritten.clear();
    for (auto& done : waiting)
        if (done) done();
}

void TextureAtlas::WhenWritten(std::function<void()> done) {
    if (!done) return;
    if (m_staged.empty()) {
        done();
        return;
    }
    m_whenWritten.push_back(std::move(done));
}

std::optional<TextureAtlas::Place> TextureAtlas::Insert(int width, int height, const std::uint8_t* rgba,
                                                        bool extrude) {
    // Checked before any page is tried, so an oversized block does not open a new page for
    // nothing.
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
    // A known name wins: the new pixels and border are ignored.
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
    // Sorting indices instead of the pictures lets each sprite land at its caller's position in
    // `out`.
    std::vector<std::size_t> order(pictures.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A missing picture counts as height 0 and so sorts last; the placing loop then refuses it.
    const auto height = [&pictures](std::size_t i) {
        return pictures[i].image ? pictures[i].image->height : 0;
    };
    // The stable sort keeps equal heights in the caller's order, so the same batch on the same
    // pages gives the same layout.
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
            // The loop steps `page` on once more after a hit: a cell found in page 0 leaves it at
            // 1.
            --page;
        } else {
            page = AddPage();
            // The size check above makes sure an empty page can take the cell.
            cell = Allocate(m_pages[static_cast<std::size_t>(page)], w, h);
        }
        if (cell) placed.push_back({i, page, *cell});
    }
    // Sorted by bottom edge across all pages, so the first write into each page is also the
    // deepest of this batch there.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.cell.y + a.cell.height > b.cell.y + b.cell.height;
    });
    const bool staging = m_stepBytes > 0 && m_renderer;
    for (const Placed& at : placed) {
        const Picture& picture = pictures[at.index];
        Page& page = m_pages[static_cast<std::size_t>(at.page)];
        // A staged entry shares ownership of its picture, so the caller may let go of it at once.
        // A page without a texture takes the other branch, where the write does nothing.
        if (staging && page.texture != 0)
            m_staged.push_back({picture.image, at.page, at.cell, at.cell.height});
        else
            Write(page, at.cell, picture.image->width, picture.image->height, picture.image->pixels.data(),
                  true);
        out[at.index] =
            Keep(picture.name, {at.cell.x + p, at.cell.y + p, picture.image->width, picture.image->height},
                 page.texture, picture.border);
    }
    // The lowest row at once: a page whose texture grows as it is written grows here, once for the
    // lot, before anything added in the meantime could make it grow a first time; the next step
    // then leaves this frame alone.
    if (!m_staged.empty() && Deeper(m_staged.front())) {
        WriteStaged(1);
        m_restStep = true;
    }
    return out;
}

std::shared_ptr<const Sprite> TextureAtlas::Find(std::string_view name) const {
    auto it = m_sprites.find(name);
    return it == m_sprites.end() ? nullptr : it->second;
}

// Made on first use and kept outside the name map, so Find does not see it. A failure is not
// remembered; the next call tries again.
std::shared_ptr<const Sprite> TextureAtlas::White() {
    if (m_white) return m_white;
    std::vector<std::uint8_t> white(kWhiteSize * kWhiteSize * 4, 255);
    if (m_pages.empty()) AddPage();
    auto place = InsertInPage(0, kWhiteSize, kWhiteSize, white.data(), true);
    // The first page may be full, in which case any page will do.
    if (!place) place = Insert(kWhiteSize, kWhiteSize, white.data(), true);
    if (!place) return nullptr;
    // Only the inner texels: sampling there never touches anything but white.
    const Rect inner{static_cast<float>(place->rect.x + 1), static_cast<float>(place->rect.y + 1),
                     kWhiteSize - 2.0f, kWhiteSize - 2.0f};
    m_white = Sprite::Create("white", place->texture, {m_pageSize, m_pageSize}, inner);
    return m_white;
}

} // namespace pv
