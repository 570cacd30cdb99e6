/*
 * Turns UTF-8 text into positioned glyph quads inside a rectangle. The text is decoded to code
 * points, colour tags are taken out, and each remaining character is measured before lines are
 * broken at newlines and, when wrapping, at the rectangle's width. Lines that do not fit may be
 * dropped, and only then are the glyphs of the shown lines placed on one atlas page, so that a
 * single texture serves the whole layout. Positions come last, from the alignment and the same
 * advances and kerning that chose the breaks. Every character keeps its index in the decoded text,
 * which links quads back to the source.
 */
#include "engine/render/TextLayout.h"

#include "engine/base/Utf8.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace pv {
namespace {

// One character left to draw after tag removal; `source` is its index in the decoded text with the
// tags still counted.
struct DisplayChar {
    char32_t cp = 0;
    std::size_t source = 0;
    int span = -1; // index into the span colours, -1 for the text colour
};

char32_t Lower(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a') + 10;
    return -1;
}

// Only the text is lowered, so `word` must be given in lower case; a word running past the end of
// the text does not match.
bool Matches(const std::vector<char32_t>& cps, std::size_t at, std::string_view word) {
    if (at + word.size() > cps.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(cps[at + i]) != static_cast<char32_t>(word[i])) return false;
    return true;
}

struct Tag {
    bool open = false;
    std::size_t begin = 0, end = 0; // code points [begin, end)
    Color color;
    bool matched = false;
};

// "<color=#RRGGBB>" or "<color=#RRGGBBAA>" at `at`.
std::optional<Tag> OpenTag(const std::vector<char32_t>& cps, std::size_t at) {
    if (!Matches(cps, at, "<color=#")) return std::nullopt;
    std::size_t i = at + 8;
    // Alpha starts at 255 and keeps that value when only six digits follow.
    unsigned channels[4] = {0, 0, 0, 255};
    int digits = 0;
    while (i < cps.size() && HexDigit(cps[i]) >= 0 && digits < 8) {
        const unsigned d = static_cast<unsigned>(HexDigit(cps[i]));
        // The first digit of a pair overwrites the channel and the second fills its low half: '8'
        // then 'F' gives 0x80, then 0x8F.
        channels[digits / 2] = (digits % 2 == 0) ? d << 4 : (channels[digits / 2] | d);
        ++digits;
        ++i;
    }
    // Seven digits fail here, and so do nine: the loop stops after eight, leaving a digit where
    // '>' must be.
    if ((digits != 6 && digits != 8) || i >= cps.size() || cps[i] != '>') return std::nullopt;
    Tag t;
    t.open = true;
    t.begin = at;
    t.end = i + 1;
    t.color = Color::Rgba8(channels[0], channels[1], channels[2], channels[3]);
    return t;
}

// Works in two passes, because whether an opening tag is markup or plain text is known only once
// its close has been found. Colours are appended to `spans`, and characters refer to them by
// index.
std::vector<DisplayChar> ParseRichText(const std::vector<char32_t>& cps, bool rich,
                                       std::vector<Color>& spans) {
    std::vector<DisplayChar> out;
    out.reserve(cps.size());
    std::vector<Tag> tags;
    if (rich) {
        for (std::size_t i = 0; i < cps.size(); ++i) {
            if (cps[i] != '<') continue;
            if (auto open = OpenTag(cps, i)) {
                tags.push_back(*open);
                // One short of the tag's end, since the loop's own step adds the last one.
                i = open->end - 1;
            } else if (Matches(cps, i, "</color>")) {
                Tag close;
                close.begin = i;
                close.end = i + 8;
                tags.push_back(close);
                i += 7;
            }
        }
        // Pair closes with the nearest open before them; what stays unpaired is plain text.
        std::vector<std::size_t> stack;
        // With two opens and one close, the inner open is paired and the outer one is drawn as
        // text; a close with no open waiting is drawn too.
        for (std::size_t t = 0; t < tags.size(); ++t) {
            if (tags[t].open) {
                stack.push_back(t);
            } else if (!stack.empty()) {
                tags[stack.back()].matched = true;
                tags[t].matched = true;
                stack.pop_back();
            }
        }
    }
    std::vector<int> active;
    std::size_t next = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        // Tags were collected in text order, so one forward cursor is enough; unmatched ones are
        // passed over and their characters fall through to the output.
        while (next < tags.size() && !tags[next].matched)
            ++next;
        if (next < tags.size() && tags[next].begin == i) {
            const Tag& tag = tags[next++];
            if (tag.open) {
                spans.push_back(tag.color);
                active.push_back(static_cast<int>(spans.size()) - 1);
            } else if (!active.empty()) {
                active.pop_back();
            }
            i = tag.end - 1;
            continue;
        }
        // The innermost open colour wins, and closing it brings back the one around it.
        out.push_back({cps[i], i, active.empty() ? -1 : active.back()});
    }
    return out;
}

// Scripts written without spaces between words; Build allows a line break on either side of such a
// character.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing punctuation stays on the line of the character before it.
bool NoBreakBefore(char32_t c) {
    switch (c) {
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF01:
    case 0xFF1F:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF09:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0x30FC:
    case ',':
    case '.':
    case '!':
    case '?':
    case ';':
    case ':':
    case ')':
        return true;
    default:
        return false;
    }
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0x00A0;
}

struct Line {
    std::size_t begin = 0, end = 0;
};

} // namespace

TextLayout TextLayout::Build(const TextSettings& settings, std::string_view text, Rect rect) {
    TextLayout layout;
    const std::vector<char32_t> cps = utf8::Decode(text);
    // One entry per decoded code point, tags included. Entries stay -1 for whatever gets no quad:
    // tag characters, spaces, newlines and characters on dropped lines.
    layout.charToQuad.assign(cps.size(), -1);
    if (!settings.font) return layout;

    std::vector<Color> spans;
    const std::vector<DisplayChar> chars = ParseRichText(cps, settings.richText, spans);
    Font& font = *settings.font;
    GlyphAtlas& atlas = font.Atlas();
    const int size = std::clamp(settings.fontSize, 1, 1024);
    const FontMetrics fm = font.Metrics(size);
    const float ascent = static_cast<float>(fm.ascent), descent = static_cast<float>(fm.descent);
    const float lineHeight = fm.lineHeight > 0 ? static_cast<float>(fm.lineHeight) : ascent + descent;

    // Measure every character once.
    const std::size_t n = chars.size();
    std::vector<GlyphKey> keys(n);
    std::vector<float> advance(n, 0), kern(n, 0);
    std::vector<bool> hasGlyph(n, false), breakLine(n, false);
    // Negative means not measured yet; the space is looked up only if the text has a tab.
    float spaceAdvance = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i].cp;
        if (c == '\n') {
            breakLine[i] = true;
            continue;
        }
        if (c == '\t') {
            if (spaceAdvance < 0)
                spaceAdvance = static_cast<float>(atlas.Metrics(atlas.Resolve(font, size, ' ')).advance);
            advance[i] = spaceAdvance * 4;
            continue;
        }
        if (c < 0x20 || c == 0x7F) continue; // other control characters take no room
        keys[i] = atlas.Resolve(font, size, c);
        const GlyphMetrics m = atlas.Metrics(keys[i]);
        advance[i] = static_cast<float>(m.advance);
        hasGlyph[i] = m.width > 0 && m.height > 0;
        // kern[i] is the adjustment between i - 1 and i. Newlines, tabs and control characters
        // never have their key resolved, and a key with face 0 takes no part in kerning.
        if (i > 0 && !breakLine[i - 1] && keys[i - 1].face != 0)
            kern[i] = static_cast<float>(atlas.Kerning(keys[i - 1], keys[i]));
    }

    // Break into lines.
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap && rect.width > 0;
    std::vector<Line> lines;
    // Width up to the last character that is not a space, so trailing spaces do not shift aligned
    // lines. Advances 10, 5, 10, 5 for "a b " give 25, not 30. The first character's kerning is
    // left out because nothing precedes it on the line.
    auto widthOf = [&](std::size_t b, std::size_t e) {
        float w = 0, visible = 0;
        for (std::size_t j = b; j < e; ++j) {
            w += (j > b ? kern[j] : 0) + advance[j];
            if (!IsSpace(chars[j].cp)) visible = w;
        }
        return visible;
    };
    std::size_t p0 = 0;
    // p0 may equal n, so text ending in a newline gets a last empty line: "a\n" makes two lines.
    // Empty text makes none.
    while (n > 0 && p0 <= n) {
        std::size_t p1 = p0;
        while (p1 < n && !breakLine[p1])
            ++p1;
        // Taken over the whole paragraph before wrapping, so it does not depend on the rectangle's
        // width.
        layout.preferredWidth = std::max(layout.preferredWidth, widthOf(p0, p1));
        std::size_t lineStart = p0;
        std::size_t lastBreak = 0;
        bool haveBreak = false;
        float width = 0;
        for (std::size_t i = p0; i < p1; ++i) {
            float w = (i > lineStart ? kern[i] : 0) + advance[i];
            if (IsSpace(chars[i].cp)) {
                // A space never starts a new line itself; it may hang past the edge, and the next
                // visible character is the one tested.
                width += w;
                lastBreak = i + 1;
                haveBreak = true;
                continue;
            }
            if (i > lineStart && !NoBreakBefore(chars[i].cp) &&
                (IsCjk(chars[i].cp) || IsCjk(chars[i - 1].cp))) {
                lastBreak = i;
                haveBreak = true;
            }
            // i > lineStart leaves at least one character on each line, even in a rectangle
            // narrower than a glyph. The small margin absorbs float rounding.
            if (wrap && i > lineStart && width + w > rect.width + 0.01f) {
                // With advances of 10 and a width of 30, "ab cd" overflows at 'c' and breaks after
                // the space, at 3. "abcde" has no break point, so it is cut at 'd'.
                const std::size_t breakAt = haveBreak && lastBreak > lineStart ? lastBreak : i;
                lines.push_back({lineStart, breakAt});
                lineStart = breakAt;
                haveBreak = false;
                width = 0;
                // The characters carried over to the new line are measured again, since the first
                // of them loses its kerning.
                for (std::size_t j = lineStart; j < i; ++j)
                    width += (j > lineStart ? kern[j] : 0) + advance[j];
                w = (i > lineStart ? kern[i] : 0) + advance[i];
            }
            width += w;
        }
        lines.push_back({lineStart, p1});
        p0 = p1 + 1;
    }

    const float step = lineHeight * settings.lineSpacing;
    auto blockHeight = [&](std::size_t count) {
        // Line spacing stretches only the steps between baselines: three lines with step 20,
        // ascent 16 and descent 4 take 2 * 20 + 20 = 60.
        return count == 0 ? 0.0f : static_cast<float>(count - 1) * step + ascent + descent;
    };
    // Set before truncation, so it reports the height the full text wants.
    layout.preferredHeight = blockHeight(lines.size());
    std::size_t shown = lines.size();
    // Drops lines from the end, down to none when even one is too tall; half a unit of overshoot
    // is tolerated.
    if (settings.verticalOverflow == VerticalWrapMode::Truncate)
        while (shown > 0 && blockHeight(shown) > rect.height + 0.5f)
            --shown;
    layout.lineCount = static_cast<int>(shown);

    // One page for all glyphs of the shown lines.
    std::vector<GlyphKey> wanted;
    for (std::size_t l = 0; l < shown; ++l)
        for (std::size_t i = lines[l].begin; i < lines[l].end; ++i)
            if (hasGlyph[i]) wanted.push_back(keys[i]);
    const int page = atlas.Place(wanted);
    layout.texture = page >= 0 ? atlas.PageTexture(page) : 0;
    const float pageSize = static_cast<float>(atlas.PageSize());

    const int anchor = static_cast<int>(settings.alignment);
    // Relies on the alignment values running row by row, three columns each: 5 gives column 2 and
    // row 1, right and middle.
    const int column = anchor % 3, row = anchor / 3;
    const float block = blockHeight(shown);
    // y runs up, so the block hangs from the rectangle's top edge; for row 2 the last line's
    // descent rests on the bottom edge.
    float top = rect.y + rect.height;
    if (row == 1) top = rect.y + rect.height / 2 + block / 2;
    if (row == 2) top = rect.y + block;
    for (std::size_t l = 0; l < shown; ++l) {
        const Line& line = lines[l];
        const float lineWidth = widthOf(line.begin, line.end);
        float pen = rect.x;
        if (column == 1) pen += (rect.width - lineWidth) / 2;
        if (column == 2) pen += rect.width - lineWidth;
        const float baseline = top - ascent - static_cast<float>(l) * step;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            if (i > line.begin) pen += kern[i];
            PixelRect px;
            if (hasGlyph[i] && page >= 0 && atlas.PlaceIn(keys[i], page, px)) {
                const GlyphMetrics m = atlas.Metrics(keys[i]);
                GlyphQuad q;
                // The quad starts at its bottom edge: a glyph with top 12 and height 15 begins 3
                // below the baseline.
                q.rect = {pen + static_cast<float>(m.left), baseline + static_cast<float>(m.top - m.height),
                          static_cast<float>(m.width), static_cast<float>(m.height)};
                q.uvMin = {static_cast<float>(px.x) / pageSize, static_cast<float>(px.y) / pageSize};
                q.uvMax = {static_cast<float>(px.x + px.width) / pageSize,
                           static_cast<float>(px.y + px.height) / pageSize};
                if (chars[i].span >= 0) {
                    q.hasSpanColor = true;
                    q.spanColor = spans[static_cast<std::size_t>(chars[i].span)];
                }
                q.charIndex = chars[i].source;
                // Stored before the push, when the list's size is still the index the new quad
                // will get.
                layout.charToQuad[chars[i].source] = static_cast<int>(layout.quads.size());
                layout.quads.push_back(q);
            }
            // The pen moves on even without a quad, so spaces and glyphs that were not placed keep
            // their room.
            pen += advance[i];
        }
    }
    return layout;
}

} // namespace pv
