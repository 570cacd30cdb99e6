#include "UiTestKit.h"

#include "engine/base/Utf8.h"
#include "engine/ui/Text.h"

using namespace pv;
using namespace pv::test;

namespace {

// Size 20 with the fake rasterizer: Latin advance 10, glyphs 8 x 14; CJK advance 20, glyphs 18 x 18;
// ascent 16, descent 4, line height 24.
class TextLayoutTest : public UiTest {
protected:
    Text* MakeText(const std::string& s, Vec2 size, TextAnchor anchor = TextAnchor::UpperLeft) {
        Node* n = Box("label", {0, 0}, size);
        auto* text = n->AddComponent<Text>();
        text->SetFont(font);
        text->SetFontSize(20);
        text->SetAlignment(anchor);
        text->SetText(s);
        return text;
    }
    // Lines as the layout placed them: quads grouped by their vertical place (lines are 24 apart,
    // glyph shapes differ by a few units), top line first.
    static std::vector<std::string> Lines(const std::string& s, const TextLayout& layout) {
        const std::vector<char32_t> cps = utf8::Decode(s);
        std::vector<std::pair<float, std::string>> rows;
        for (const GlyphQuad& q : layout.quads) {
            if (rows.empty() || std::fabs(rows.back().first - q.rect.y) > 10) rows.push_back({q.rect.y, ""});
            utf8::Append(rows.back().second, cps[q.charIndex]);
        }
        std::vector<std::string> out;
        for (auto& r : rows)
            out.push_back(r.second);
        return out;
    }
    std::shared_ptr<Font> font = MakeFont();
};

} // namespace

TEST_F(TextLayoutTest, OneQuadPerVisibleGlyphInOrderWithTheCharacterMap) {
    Text* text = MakeText("Hi there\nyou", {400, 200});
    const TextLayout& layout = text->Layout();
    ASSERT_EQ(layout.quads.size(), 10u); // no quad for the space or the line break
    const std::vector<int> expected{0, 1, -1, 2, 3, 4, 5, 6, -1, 7, 8, 9};
    EXPECT_EQ(layout.charToQuad, expected);
    // "Hi" on the first baseline (16 below the top), one pixel right of each pen position.
    const Rect h = layout.quads[0].rect;
    EXPECT_EQ(h, (Rect{-200 + 1, 100 - 16, 8, 14}));
    EXPECT_EQ(layout.quads[1].rect.x, -200 + 10 + 1);
    EXPECT_EQ(layout.quads[2].rect.x, -200 + 30 + 1); // after the space
    // "you" one line height lower, back at the left edge.
    EXPECT_EQ(layout.quads[7].rect, (Rect{-200 + 1, 100 - 16 - 24, 8, 14}));
    // The mesh holds the same quads, four vertices each, top-left first.
    const Mesh& mesh = text->GetMesh();
    ASSERT_EQ(mesh.vertices.size(), 40u);
    EXPECT_EQ(mesh.vertices[0].position, (Vec2{h.x, h.y + h.height}));
    EXPECT_EQ(mesh.vertices[2].position, (Vec2{h.x + h.width, h.y}));
    EXPECT_EQ(text->QuadOfChar(2), -1);
    EXPECT_EQ(text->QuadOfChar(99), -1);
    EXPECT_EQ(text->MainTexture(), atlas.PageTexture(0));
}

TEST_F(TextLayoutTest, WrapsWordsInsideTheRectAndBreaksCjkAnywhere) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one two three", 90, {"onetwo", "three"}}, // "one two" is 70 wide, "three" would reach 130
        {"one two three", 60, {"one", "two", "three"}},
        {"abcdefghij", 45, {"abcd", "efgh", "ij"}}, // a word longer than the line breaks where it must
        {"\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94",
         65, // 一二三四五, 20 each
         {"\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89", "\xE5\x9B\x9B\xE4\xBA\x94"}},
        {"ab \xE4\xB8\x80\xE4\xBA\x8C\xE3\x80\x82",
         60, // "ab 一二。": the full stop stays with 二
         {"ab\xE4\xB8\x80", "\xE4\xBA\x8C\xE3\x80\x82"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text* text = MakeText(c.text, {c.width, 300});
        const TextLayout& layout = text->Layout();
        EXPECT_EQ(Lines(c.text, layout), c.lines);
        for (const GlyphQuad& q : layout.quads) {
            EXPECT_GE(q.rect.x, -c.width / 2);
            EXPECT_LE(q.rect.x + q.rect.width, c.width / 2 + 1e-3f);
        }
        Node::Destroy(text->GetNode());
    }
    // Overflow mode keeps one line whatever the width.
    Text* wide = MakeText("one two three", {60, 300});
    wide->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_EQ(Lines("one two three", wide->Layout()), (std::vector<std::string>{"onetwothree"}));
    EXPECT_FLOAT_EQ(wide->PreferredWidth(), 130);
    EXPECT_FLOAT_EQ(wide->PreferredHeight(), 20);
}

TEST_F(TextLayoutTest, AlignmentAndTruncationPlaceTheBlockInTheRect) {
    Text* text = MakeText("ab\nabcd", {100, 100}, TextAnchor::MiddleCenter);
    const TextLayout& layout = text->Layout();
    // Block: two lines, 24 + 16 + 4 = 44 high, centred: top at 22, lines centred on their own width.
    EXPECT_FLOAT_EQ(layout.quads[0].rect.x, -10 + 1);
    EXPECT_FLOAT_EQ(layout.quads[0].rect.y + layout.quads[0].rect.height, 22 - 16 + 14);
    EXPECT_FLOAT_EQ(layout.quads[2].rect.x, -20 + 1);
    text->SetAlignment(TextAnchor::LowerRight);
    EXPECT_FLOAT_EQ(text->Layout().quads.back().rect.x, 50 - 10 + 1);
    EXPECT_FLOAT_EQ(text->Layout().quads.back().rect.y, -50 + 4);
    // Truncate: only the lines that fit whole are drawn.
    text->GetNode()->sizeDelta = {100, 30};
    text->SetVerticalOverflow(VerticalWrapMode::Truncate);
    EXPECT_EQ(text->Layout().lineCount, 1);
    EXPECT_EQ(text->Layout().quads.size(), 2u);
    EXPECT_FLOAT_EQ(text->PreferredHeight(), 44);
    text->SetLineSpacing(2);
    EXPECT_FLOAT_EQ(text->PreferredHeight(), 48 + 20);
}

TEST_F(TextLayoutTest, RichTextSpansColourExactlyTheirCharacters) {
    const std::string s = "a<color=#FF0000>bc</color>d<color=#00FF0080>e</color>";
    Text* text = MakeText(s, {400, 100});
    text->SetColor({1, 1, 1, 0.5f});
    const TextLayout& layout = text->Layout();
    ASSERT_EQ(layout.quads.size(), 5u); // tags draw nothing
    const Mesh& mesh = text->GetMesh();
    auto colorOf = [&](std::size_t charIndex) {
        const int q = text->QuadOfChar(charIndex);
        if (q < 0) return Rgba8{0, 0, 0, 0};
        return mesh.vertices[static_cast<std::size_t>(q) * 4].color;
    };
    EXPECT_EQ(colorOf(0), (Rgba8{255, 255, 255, 128}));  // a: the text colour
    EXPECT_EQ(colorOf(16), (Rgba8{255, 0, 0, 128}));     // b
    EXPECT_EQ(colorOf(17), (Rgba8{255, 0, 0, 128}));     // c
    EXPECT_EQ(colorOf(26), (Rgba8{255, 255, 255, 128})); // d: after the span
    EXPECT_EQ(colorOf(44), (Rgba8{0, 255, 0, 64}));      // e: the span's alpha times the text's
    EXPECT_EQ(text->QuadOfChar(1), -1);                  // inside a tag
    // A tag without its partner is drawn as text; a bad colour is no tag at all.
    for (const char* literal :
         {"<color=#FF0000>x", "x</color>", "<color=#FF00>x</color>", "<color=red>x</color>"}) {
        Text* t = MakeText(literal, {1000, 100});
        EXPECT_EQ(t->Layout().quads.size(), utf8::Length(literal)) << literal;
        for (const GlyphQuad& q : t->Layout().quads)
            EXPECT_FALSE(q.hasSpanColor) << literal;
    }
    // Nested spans: the innermost wins, the outer resumes after it.
    Text* nested = MakeText("<color=#0000FF>a<color=#FF0000>b</color>c</color>", {400, 100});
    const auto& q = nested->Layout().quads;
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].spanColor, Color::Rgba8(0, 0, 255));
    EXPECT_EQ(q[1].spanColor, Color::Rgba8(255, 0, 0));
    EXPECT_EQ(q[2].spanColor, Color::Rgba8(0, 0, 255));
}

TEST_F(TextLayoutTest, FallsBackThroughTheFontsAndDrawsABoxForWhatNoneHas) {
    // "A中☃": Latin, then the Chinese face, then a snowman no face has.
    const std::string s = "A\xE4\xB8\xAD\xE2\x98\x83";
    Text* text = MakeText(s, {400, 100});
    const TextLayout& layout = text->Layout();
    ASSERT_EQ(layout.quads.size(), 3u);
    EXPECT_FLOAT_EQ(layout.quads[0].rect.width, 8);
    EXPECT_FLOAT_EQ(layout.quads[1].rect.width, 18); // the CJK face's glyph
    EXPECT_FLOAT_EQ(layout.quads[1].rect.x, -200 + 10 + 1);
    EXPECT_GT(layout.quads[2].rect.width, 0);               // the box
    EXPECT_FLOAT_EQ(layout.quads[2].rect.x, -200 + 30 + 2); // the box stands 0.08 em from its pen
    // With only the Latin face, the Chinese character turns into a box too.
    Text* latinOnly = MakeText(s, {400, 100});
    latinOnly->SetFont(MakeFont({"latin.ttf"}));
    EXPECT_EQ(latinOnly->Layout().quads.size(), 3u);
    EXPECT_FLOAT_EQ(latinOnly->Layout().quads[1].rect.width, layout.quads[2].rect.width);
    // Each glyph is rasterised once, however many texts use it.
    const int before = rasterizer.rasterized;
    MakeText("AAAA", {400, 100})->Layout();
    EXPECT_EQ(rasterizer.rasterized, before);
}

TEST_F(TextLayoutTest, GlyphsOfOneTextShareOnePageEvenWhenTheFirstIsFull) {
    // Fill most of page 0 with a picture, then lay out a text whose glyphs cannot all fit beside it.
    std::vector<std::uint8_t> big(500 * 470 * 4, 255);
    ASSERT_TRUE(atlas.Add("big", 500, 470, big.data()));
    Text* text = MakeText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", {2000, 100});
    text->SetFontSize(40);
    const TextLayout& layout = text->Layout();
    EXPECT_EQ(layout.quads.size(), 26u);
    EXPECT_EQ(layout.texture, atlas.PageTexture(1));
    for (const GlyphQuad& q : layout.quads) {
        EXPECT_GE(q.uvMin.x, 0);
        EXPECT_LE(q.uvMax.x, 1);
    }
}
