/*
 * Decodes UTF-8 into code points, encodes it back and cuts it by position, then feeds the decoder
 * broken byte sequences.
 */
#include "engine/base/Utf8.h"

#include <gtest/gtest.h>

using namespace pv;

TEST(Utf8, RoundTripsMixedScripts) {
    const std::string text = "Level 关卡 ✓ 😀";
    const auto cps = utf8::Decode(text);
    EXPECT_EQ(cps.size(), 12u);
    EXPECT_EQ(cps[6], U'关');
    EXPECT_EQ(cps[11], U'😀');
    EXPECT_EQ(utf8::Encode(cps), text);
    // Start and length count code points, not bytes: "Level " takes positions 0 to 5, so 6 and 7
    // are the two Chinese characters, three bytes each.
    EXPECT_EQ(utf8::Substr(text, 6, 2), "关卡");
}

TEST(Utf8, MalformedBytesBecomeReplacementOneByteAtATime) {
    struct Case {
        std::string bytes;
        std::size_t length;
    };
    const Case cases[] = {
        {"\xC3", 1},             // truncated two-byte sequence at the end
        {"\xE4\xB8", 2},         // truncated three-byte sequence
        {"\xC0\xAF", 2},         // overlong slash
        {"\xED\xA0\x80", 3},     // surrogate
        {"a\xFF" "b", 3},        // invalid lead byte between letters
    };
    for (const auto& c : cases) {
        const auto cps = utf8::Decode(c.bytes);
        // One element per bad byte: the surrogate's three bytes give three.
        EXPECT_EQ(cps.size(), c.length) << c.bytes;
        bool sawReplacement = false;
        for (char32_t cp : cps) sawReplacement |= cp == utf8::kReplacement;
        EXPECT_TRUE(sawReplacement);
    }
}
