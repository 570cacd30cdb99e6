/*
 * Checks the digest, number, name and day helpers of Util, the pattern and width helpers of
 * StringUtil, and the links and shares of NativeUtil. Expected texts are written out in tables, so
 * a change in any format shows up as a failing row. Util holds one host pointer, which NativeUtil
 * uses as well to open links and to quit. Tests that install a local host or share sheet take it
 * out again before it goes out of scope.
 */
#include "services/Util.h"
#include "services/NativeUtil.h"
#include "services/StringUtil.h"
#include "services/TimeUtil.h"

#include "backends/headless/HeadlessHost.h"
#include "economy/GameDefine.h"
#include "platform/ShareSheet.h"
#include "text/InternationalizationDefine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace pv;

namespace {

// Copies the UTF-8 code units one by one, so a Chinese character becomes three bytes.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

} // namespace

TEST(Util, DigestsOfKnownTexts) {
    struct Case {
        std::string text, md5, sixteen;
    };
    // The sixteen-digit form is the middle of the full digest in capitals: it skips the first 8
    // hex digits and takes the next 16, so 90015098 is dropped for "abc" and 3CD24FB0D6963F7D
    // remains.
    const std::vector<Case> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "8F00B204E9800998"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "3CD24FB0D6963F7D"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "7CB7938D525A2F31"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07", "9FCDCB3A067903D8"},
    };
    const auto file = std::filesystem::temp_directory_path() / "pv-util-md5file.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Util::md5(c.text), c.md5);
        EXPECT_EQ(Util::md5byte(Bytes(c.text)), c.md5);
        EXPECT_EQ(Util::Get16Md5Str(c.text), c.sixteen);
        // The unnamed stream closes at the end of this statement, so the bytes are on file before
        // md5file reads them. Opening it also empties the file left by the previous case, and
        // binary mode keeps line ends as they are.
        std::ofstream(file, std::ios::binary) << c.text;
        EXPECT_EQ(Util::md5file(file), c.md5);
    }
    std::filesystem::remove(file);
}

TEST(Util, DigestOfAMissingFileNamesTheFile) {
    const auto missing = std::filesystem::temp_directory_path() / "pv-util-no-such-file";
    try {
        Util::md5file(missing);
        // Reached only if md5file returns normally; without it, a call that does not throw would
        // let the test pass.
        FAIL() << "a missing file gave a digest";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        // Searching backwards from position 0 can match only at the start, so this is a check of
        // the prefix.
        EXPECT_EQ(message.rfind("md5file() fail, error:", 0), 0u) << message;
        EXPECT_NE(message.find(missing.string()), std::string::npos) << message;
    }
}

TEST(Util, NumbersInThousandsAndMillionsAreCutNotRounded) {
    // One decimal is kept and the rest cut, so 1999 is 1.9k and 999999 stays 999.9k instead of
    // becoming 1000k. A zero decimal is left out, and there is no unit above m: ten thousand
    // million is 10000m.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0"},           {999, "999"},    {1000, "1k"},      {1550, "1.5k"}, {1999, "1.9k"},
        {999999, "999.9k"}, {1000000, "1m"}, {2345678, "2.3m"}, {-5, "-5"},     {10000000000, "10000m"},
    };
    for (const auto& [num, text] : cases)
        EXPECT_EQ(Util::GetNumKMStr(num), text) << num;
}

TEST(Util, NameListsAndDeviceFacts) {
    // A set drops repeats, so these sizes count distinct names.
    EXPECT_EQ(std::set<std::string>(Util::AllBoyName.begin(), Util::AllBoyName.end()).size(), 147u);
    EXPECT_EQ(std::set<std::string>(Util::AllGirlName.begin(), Util::AllGirlName.end()).size(), 242u);
    EXPECT_STREQ(Util::AllBoyName[3], "Alva");
    EXPECT_STREQ(Util::AllGirlName[3], "Aimee");
    Random random(5);
    const std::string boy = Util::GetDifferentEnemyName(true, random);
    const std::string girl = Util::GetDifferentEnemyName(false, random);
    EXPECT_NE(std::find(Util::AllBoyName.begin(), Util::AllBoyName.end(), boy), Util::AllBoyName.end());
    EXPECT_NE(std::find(Util::AllGirlName.begin(), Util::AllGirlName.end(), girl), Util::AllGirlName.end());

    EXPECT_FALSE(Util::IsBangScreen());
    EXPECT_STREQ(Util::IOSBangScreenList[8], "iPhone12,5");
    const auto bytes = Util::Serialize(std::int64_t{1234567890123});
    EXPECT_EQ(Util::Deserialize<std::int64_t>(bytes), 1234567890123);
    // Reading the bytes of a 64-bit value as a 32-bit one gives nullopt, not a shortened number.
    EXPECT_EQ(Util::Deserialize<std::int32_t>(bytes), std::nullopt);

    HeadlessHost host;
    Util::SetHost(nullptr);
    // Without a host the network counts as unavailable.
    EXPECT_FALSE(Util::NetAvailable());
    Util::SetHost(&host);
    for (const auto& [reach, available] : {std::pair{NetworkReachability::NotReachable, false},
                                           std::pair{NetworkReachability::ViaCarrier, true},
                                           std::pair{NetworkReachability::ViaLocalArea, true}}) {
        // The host is changed after it was installed, so this also shows that each call asks it
        // afresh.
        host.reachability = reach;
        EXPECT_EQ(Util::NetAvailable(), available);
    }
    // The host is a local variable, so the pointer must be cleared before the test returns.
    Util::SetHost(nullptr);
}

TEST(Util, DifferenceOfDays) {
    const auto at = [](int y, int m, int d, int h = 0) { return *DateTime::FromCivil(y, m, d, h); };
    // Whole 24-hour spans are counted, first date minus second: 23 hours give 0, and minus 5.5
    // days are cut towards zero to -5. TimeUtil::DateDiff differs on both points, as it counts
    // calendar days and subtracts the first date from the second.
    EXPECT_EQ(Util::GetDifferenceDay(at(2026, 12, 25, 12), at(2026, 12, 24, 13)), 0);
    EXPECT_EQ(Util::GetDifferenceDay(at(2026, 12, 25, 12), at(2026, 12, 20, 12)), 5);
    EXPECT_EQ(Util::GetDifferenceDay(at(2026, 12, 20), at(2026, 12, 25, 12)), -5);
    const std::string yesterday = TimeUtil::GetDateTimeOfDay(-1);
    // The text names a moment one day back, and the clock has only moved on since, so at least one
    // full day has passed.
    EXPECT_EQ(Util::GetDifferenceDay(yesterday), 1) << yesterday;
    EXPECT_EQ(Util::GetDifferenceDay("not a date"), 0);
}

TEST(StringUtil, Patterns) {
    struct Case {
        std::string value;
        bool numberId;
    };
    for (const Case& c :
         std::vector<Case>{{"1024", true}, {"0", true}, {"", false}, {"12a", false}, {"-3", false}})
        EXPECT_EQ(StringUtil::IsNumberID(c.value), c.numberId) << c.value;
    // A match anywhere in the text is enough; the pattern need not cover all of it.
    EXPECT_TRUE(StringUtil::QuickValidate("b+", "abbc"));
    EXPECT_FALSE(StringUtil::QuickValidate("(", "abc")); // does not compile: no match

    // All matches are joined: 12 and 3 give 123. An empty pattern or an empty text gives a fixed
    // word instead.
    EXPECT_EQ(StringUtil::FiltrationString("[0-9]+", "a12b3c"), "123");
    EXPECT_EQ(StringUtil::FiltrationString("", "a12"), "未知");
    EXPECT_EQ(StringUtil::FiltrationString("[0-9]", ""), "未知");
    EXPECT_EQ(StringUtil::ReplaceString("tile-12 tile-7", "tile-([0-9]+)", "#$1"), "#12 #7");
    // A pattern that does not compile leaves the text as it was.
    EXPECT_EQ(StringUtil::ReplaceString("abc", "(", "x"), "abc");
}

TEST(StringUtil, PiecesWidthsAndCounts) {
    EXPECT_EQ(StringUtil::GetRepleseStr("13812345678", 3, 4, "*"), "138****5678");
    // The start and length select a piece, here "ab", and every occurrence of that piece is
    // masked, one mark per character: two pieces of two give four dashes.
    EXPECT_EQ(StringUtil::GetRepleseStr("abab", 0, 2, "-"), "----");
    EXPECT_EQ(StringUtil::GetRepleseStr("苹果苹果梨", 0, 2, "*"), "****梨");
    // Five characters from position 2 run past the end of a three-character text, so nothing is
    // replaced.
    EXPECT_EQ(StringUtil::GetRepleseStr("abc", 2, 5, "*"), "abc");

    // Chinese characters count two and so does a question mark, which makes "a?" 1 + 2 = 3.
    const std::vector<std::pair<std::string, int>> widths = {{"", 0}, {"abc", 3}, {"a?", 3}, {"中文a", 5}};
    for (const auto& [text, width] : widths)
        EXPECT_EQ(StringUtil::StringLength(text), width) << text;

    struct Clip {
        std::string text;
        int len;
        std::string clipped;
    };
    // The limit is a width, not a number of characters. A limit of 3 keeps two Chinese characters,
    // because the first reaches only 2 and the second takes the width to 4.
    const std::vector<Clip> clips = {
        {"Plumvale", 4, "Plum..."}, {"Plumvale", 16, "Plumvale"}, {"ab", 3, "ab..."},
        {"中文游戏", 3, "中文..."}, {"中文游戏", 8, "中文游戏"},  {"", 2, ""},
    };
    for (const Clip& c : clips)
        EXPECT_EQ(StringUtil::ClipString(c.text, c.len), c.clipped) << c.text << " " << c.len;

    // Overlapping matches count: "aa" starts at 0, 1 and 2 in "aaaa".
    EXPECT_EQ(StringUtil::GetStrCount("aaaa", "aa"), 3);
    EXPECT_EQ(StringUtil::GetStrCount("abc", ""), 0);
    EXPECT_EQ(StringUtil::GetLastIndexOf("a/b/c", "/"), 3);
    // Positions are in characters: the last slash is the fourth character, although its UTF-8 byte
    // offset is 7.
    EXPECT_EQ(StringUtil::GetLastIndexOf("中/文/", "/"), 3);
    EXPECT_EQ(StringUtil::GetLastIndexOf("abc", "x"), -1);
    EXPECT_EQ(StringUtil::ByteToString(Bytes("  tile\n")), "tile");
    EXPECT_EQ(StringUtil::ByteToString({}), "");
}

namespace {
struct RecordingSheet final : ShareSheet {
    std::vector<ShareRequest> shared;
    // Stores a copy, so the request can still be examined after the call that made it has
    // returned.
    void Share(const ShareRequest& request) override { shared.push_back(request); }
};
} // namespace

TEST(NativeUtil, LinksGoToTheHostAndSharesToTheSheet) {
    HeadlessHost host;
    RecordingSheet sheet;
    Util::SetHost(&host);
    NativeUtil::SetShareSheet(&sheet);
    GameDefine::SetPersistentDataPath("/tmp/pv-native");

    NativeUtil::PrivacyPolicy();
    NativeUtil::TermsOfUse();
    NativeUtil::SendEmail();
    NativeUtil::GotoStore();
    // The order matters, since the host lists the addresses in the order of the four calls above.
    const std::vector<std::string> expected = {
        GameDefine::PrivacyUrl, GameDefine::TermsUrl,
        "mailto:feedback@plumvale.example?subject=%5BUSERFEED%5D%20Orvendel%20Game",
        InternationalizationDefine::PlayStore()};
    EXPECT_EQ(host.openedUrls, expected);

    NativeUtil::ShareApp();
    NativeUtil::ShareScreenShot();
    // Stops the test here if a share is missing, because the next lines index into the list.
    ASSERT_EQ(sheet.shared.size(), 2u);
    EXPECT_EQ(sheet.shared[0].title, "Share");
    EXPECT_EQ(sheet.shared[0].text, InternationalizationDefine::ShareApp());
    EXPECT_EQ(sheet.shared[1].filePath, "/tmp/pv-native/Texture/Screenshot.jpg");

    EXPECT_FALSE(host.quitRequested);
    NativeUtil::ApplicationExit();
    EXPECT_TRUE(host.quitRequested);

    Util::SetHost(nullptr);
    NativeUtil::SetShareSheet(nullptr);
    NativeUtil::PrivacyPolicy(); // no host: nothing opens, nothing breaks
    NativeUtil::ShareApp();
    // Still the four from before, so the call made without a host opened nothing.
    EXPECT_EQ(host.openedUrls.size(), 4u);
    GameDefine::SetPersistentDataPath({});
}
