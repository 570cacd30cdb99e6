/*
 * Opens fonts through SDL and checks the glyph pictures and measures that come out, and how font
 * files are found. The locator turns a file name and a family into a path; the rasteriser turns
 * that path into a font id, which the later glyph and metric calls take. Tests that need an
 * installed font skip themselves when it is missing. Failures are answers (id 0, no value, kerning
 * 0) and, for a bad file or name, one logged error each.
 */
#include "backends/sdl/SdlFontRasterizer.h"
#include "backends/sdl/SdlFontLocator.h"

#include "backends/LogCapture.h"
#include "backends/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pv {
namespace {

// An empty string stands for "not installed", which the callers turn into a skipped test.
std::string FontOrEmpty(const char* file, const char* family) {
    auto path = SdlFontLocator().Find(file, family);
    return path ? path->string() : std::string();
}

// Coverage is one byte per pixel in rows of exactly the glyph's width, without padding between
// rows.
bool RowHasInk(const GlyphBitmap& g, int y) {
    for (int x = 0; x < g.metrics.width; ++x)
        if (g.coverage[static_cast<std::size_t>(y * g.metrics.width + x)] > 0) return true;
    return false;
}

// The bitmap must be the glyph's own box: ink reaching its top and bottom rows shows that the
// crop out of SDL_ttf's line picture is placed right.
void ExpectTightGlyph(const GlyphBitmap& g) {
    // These sizes come first because the row checks below index into the coverage. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_GT(g.metrics.width, 0);
    ASSERT_GT(g.metrics.height, 0);
    ASSERT_EQ(g.coverage.size(), static_cast<std::size_t>(g.metrics.width * g.metrics.height));
    EXPECT_TRUE(RowHasInk(g, 0));
    EXPECT_TRUE(RowHasInk(g, g.metrics.height - 1));
    EXPECT_GT(g.metrics.advance, 0);
}

TEST(SdlFontRasterizer, LatinGlyphsFromDejaVuSans) {
    const std::string path = FontOrEmpty("DejaVuSans.ttf", "DejaVu Sans");
    if (path.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    SdlFontRasterizer fonts;
    const FontId font = fonts.OpenFont(path, 32);
    ASSERT_NE(font, 0u);

    const auto metrics = fonts.Metrics(font);
    ASSERT_TRUE(metrics);
    EXPECT_GT(metrics->ascent, 20);
    EXPECT_GT(metrics->descent, 0);
    EXPECT_GE(metrics->lineHeight, metrics->ascent + metrics->descent);

    const auto a = fonts.Rasterize(font, U'A');
    ASSERT_TRUE(a);
    ExpectTightGlyph(*a);
    EXPECT_NEAR(a->metrics.top, 23, 2); // a capital stands on the baseline, about cap height tall
    const auto g = fonts.Rasterize(font, U'g');
    ASSERT_TRUE(g);
    ExpectTightGlyph(*g);
    // top is the height of the upper edge above the baseline, so top minus height is the lower
    // edge, negative when it lies below the line.
    EXPECT_LT(g->metrics.top - g->metrics.height, 0); // the descender goes below the baseline

    // A space is a glyph with no picture, not a missing one: it still has to move the pen on.
    const auto space = fonts.Rasterize(font, U' ');
    ASSERT_TRUE(space);
    EXPECT_EQ(space->metrics.width, 0);
    EXPECT_TRUE(space->coverage.empty());
    EXPECT_GT(space->metrics.advance, 0);

    // A character the font lacks gives no glyph, rather than the font's box for unknown
    // characters.
    EXPECT_FALSE(fonts.HasGlyph(font, U'李'));
    EXPECT_FALSE(fonts.Glyph(font, U'李'));
    // Negative kerning draws the slanted sides of the pair closer together.
    EXPECT_LT(fonts.Kerning(font, U'A', U'V'), 0);
}

TEST(SdlFontRasterizer, ChineseGlyphsFromWenQuanYi) {
    const std::string path = FontOrEmpty("wqy-microhei.ttc", "WenQuanYi Micro Hei");
    if (path.empty()) GTEST_SKIP() << "WenQuanYi Micro Hei is not installed";
    SdlFontRasterizer fonts;
    const FontId font = fonts.OpenFont(path, 32);
    ASSERT_NE(font, 0u);
    EXPECT_TRUE(fonts.HasGlyph(font, U'李'));
    const auto li = fonts.Rasterize(font, U'李');
    ASSERT_TRUE(li);
    ExpectTightGlyph(*li);
    EXPECT_GT(li->metrics.width, 20);
}

TEST(SdlFontRasterizer, MissingOrBrokenFontsAnswerNoFont) {
    test::TempFolder folder;
    const auto broken = folder.Path() / "broken.ttf";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is opened as a font.
    std::ofstream(broken) << "not a font at all";
    SdlFontRasterizer fonts;
    for (const std::string& path :
         {std::string("/nonexistent/DejaVuSans.ttf"), broken.string(), folder.Path().string()}) {
        // A new capture for each path, so the count of one is per failure.
        test::LogCapture log;
        EXPECT_EQ(fonts.OpenFont(path, 16), 0u) << path;
        EXPECT_EQ(log.Errors().size(), 1u) << path;
    }
    // No font was opened here, so neither 0 nor 42 names one. Kerning has no "none" to return and
    // answers 0, which leaves text spacing unchanged.
    EXPECT_FALSE(fonts.Metrics(0));
    EXPECT_FALSE(fonts.Rasterize(42, U'A'));
    EXPECT_EQ(fonts.Kerning(42, U'A', U'V'), 0);
}

TEST(SdlFontLocator, PrefersTheGamesOwnFontsFolderAndRefusesPaths) {
    test::TempFolder folder;
    // One byte will do, since the locator looks for the file and does not read it as a font.
    std::ofstream(folder.Path() / "Game.ttf") << "x";
    SdlFontLocator locator(folder.Path(), {});
    EXPECT_EQ(locator.Find("Game.ttf", ""), folder.Path() / "Game.ttf");
    EXPECT_FALSE(locator.Find("Missing.ttf", ""));
    // Starts after the plain miss above, so the two lines counted belong to the two refused paths.
    test::LogCapture log;
    EXPECT_FALSE(locator.Find("../Game.ttf", ""));
    EXPECT_FALSE(locator.Find("/etc/passwd", ""));
    EXPECT_EQ(log.Errors().size(), 2u);
    // fontconfig never passes off another family as the one asked for.
    EXPECT_FALSE(SdlFontLocator::AskFontconfig("No Such Family Anywhere"));

    // A usual place is taken when the file is there and has the name asked for; else passed over.
    test::TempFolder system;
    std::ofstream(system.Path() / "Packaged.ttf") << "x";
    EXPECT_EQ(locator.Find("Packaged.ttf", "", {system.Path() / "Packaged.ttf"}),
              system.Path() / "Packaged.ttf");
    // Here the file exists under another name; in the next check the name fits but the file is
    // absent. Both conditions are needed.
    EXPECT_FALSE(locator.Find("Other.ttf", "", {system.Path() / "Packaged.ttf"}));
    EXPECT_FALSE(locator.Find("Gone.ttf", "", {system.Path() / "Gone.ttf"}));
    EXPECT_EQ(locator.Find("Game.ttf", "", {system.Path() / "Packaged.ttf"}), folder.Path() / "Game.ttf")
        << "the game's own folder first";
}

} // namespace
} // namespace pv
