/*
 * Runs FormatText over patterns and argument lists, checking the resulting text, whether each
 * placeholder found its argument, and how each kind of value prints.
 */
#include "text/FormatArg.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace pv;

namespace {

TEST(FormatText, PlaceholdersTakeTheirArgumentsTextForm) {
    struct Case {
        const char* pattern;
        std::vector<FormatArg> args;
        const char* text;
        bool complete;
    };
    // Only a valid index without an argument makes a result incomplete, and its placeholder stays
    // in the text. Braces around anything else, even a number too large for an index, are plain
    // text and leave it complete.
    const Case cases[] = {
        {"Level {0}", {12}, "Level 12", true},
        {"{0}({1}/{2})", {"Spin Again", 1, 2}, "Spin Again(1/2)", true},
        {"{1}-{0}-{1}", {"a", "b"}, "b-a-b", true},
        {"{{0}} stays, {0} goes", {7}, "{0} stays, 7 goes", true},
        {"no placeholders", {1}, "no placeholders", true},
        {"{2} of {0}", {1}, "{2} of 1", false},
        {"{0} and nothing", {}, "{0} and nothing", false},
        {"{x} {} {-1} {0", {1}, "{x} {} {-1} {0", true},
        {"{99999999999999999999}", {1}, "{99999999999999999999}", true},
        {"}{", {}, "}{", true},
    };
    for (const auto& c : cases) {
        const auto out = FormatText(c.pattern, c.args);
        EXPECT_EQ(out.text, c.text) << c.pattern;
        EXPECT_EQ(out.complete, c.complete) << c.pattern;
    }
    // This is the index inside the braces, not a position in the text.
    EXPECT_EQ(FormatText("{2} of {0}", {1}).firstMissing, 2u);
}

TEST(FormatText, ValuesOfEveryKindPrintAsPlayersReadThem) {
    const auto decimal = Decimal::Parse("12.30");
    ASSERT_TRUE(decimal);
    // The float must print as 0.1, without the extra digits of widening to double, and the decimal
    // keeps its trailing zero.
    const std::vector<FormatArg> args{true,     false, std::int64_t{-9000000000}, 0.1f, 2.5,
                                      *decimal, 'x',   std::string("text")};
    EXPECT_EQ(FormatText("{0} {1} {2} {3} {4} {5} {6} {7}", args).text,
              "True False -9000000000 0.1 2.5 12.30 x text");
}

} // namespace
