/*
 * Checks how localization text is split into rows and fields, how damage in it is reported, and
 * what the running service makes of such text. The first tests hand strings straight to
 * LocalizationTable::Parse and read back texts, languages, problems and counts. The
 * DamagedTableLoad tests go through the service: GiveTable stores the text before Localization()
 * is first asked for, and the outcome is read from GetValue and the captured log.
 */
#include "TextFixture.h"

#include "text/LocalizationTable.h"

using namespace pv;

namespace {

using Texts = std::vector<std::string>;

TEST(LocalizationTable, RowsAndFieldsSplitAsTheFileIsWritten) {
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        Texts texts;
    };
    // In `K||a||b|` the empty fields vanish, so a and b become the first and second text. The
    // byte-order mark case looks up ID itself, which would fail if the three leading bytes stayed
    // part of the key.
    const Case cases[] = {
        {"LF rows", "ID|English|Chinese\nK|a|b\n", "K", {"a", "b"}},
        {"CRLF rows and blank rows", "ID|English|Chinese\r\n\r\n  \r\nK|a|b\r\n", "K", {"a", "b"}},
        {"CR rows, no final break", "ID|English|Chinese\rK|a|b", "K", {"a", "b"}},
        {"empty fields are dropped, not kept as columns", "ID|English|Chinese\nK||a||b|\n", "K", {"a", "b"}},
        {"byte-order mark", "\xEF\xBB\xBFID|English|Chinese\nK|a|b\n", "ID", {"English", "Chinese"}},
        {"quotes are ordinary characters", "ID|English\nK|Say \"hi|\"\n", "K", {"Say \"hi", "\""}},
        {"spaces belong to the text", "ID|English\nK| a \n", "K", {" a "}},
    };
    for (const auto& c : cases) {
        const auto table = LocalizationTable::Parse(c.text);
        const Texts* texts = table.Texts(c.key);
        ASSERT_TRUE(texts) << c.name;
        EXPECT_EQ(*texts, c.texts) << c.name;
    }
}

TEST(LocalizationTable, LanguageIndexIsThePlaceInTheIdRow) {
    // K stands before the ID row and still raises no problem, so the order of the rows does not
    // matter.
    const auto table = LocalizationTable::Parse("K|a|b\nID|English|Chinese\n");
    EXPECT_EQ(table.Languages(), (Texts{"English", "Chinese"}));
    EXPECT_EQ(table.LanguageIndex("Chinese"), 1u);
    EXPECT_EQ(table.LanguageIndex("chinese"), std::nullopt);
    EXPECT_EQ(table.ProblemCount(), 0u);
}

TEST(LocalizationTable, DamagedRowsAreNotedAndTheRestStays) {
    struct Case {
        const char* name;
        std::string text;
        const char* problem; // in the first problem noted
        const char* keptKey;
        Texts keptTexts;
    };
    // Row numbers in the messages start at 1 and include the ID row. A repeated key keeps its
    // first texts, and the lone byte C3 comes back as the replacement character EF BF BD.
    const Case cases[] = {
        {"row without a key", "ID|English\n|orphan\nK|a\n", "row 2 has no key", "K", {"a"}},
        {"repeated key", "ID|English\nK|first\nK|second\n", "row 3 repeats the key K", "K", {"first"}},
        {"broken UTF-8", "ID|English\nK|caf\xC3\n", "row 2 is not valid UTF-8", "K", {"caf\xEF\xBF\xBD"}},
        {"more texts than languages",
         "ID|English\nK|a|b\n",
         "K has 2 texts for 1 languages",
         "K",
         {"a", "b"}},
        {"no ID row", "K|a\n", "no ID row", "K", {"a"}},
    };
    for (const auto& c : cases) {
        const auto table = LocalizationTable::Parse(c.text);
        ASSERT_EQ(table.ProblemCount(), 1u) << c.name;
        EXPECT_NE(table.Problems().front().find(c.problem), std::string::npos) << table.Problems().front();
        const Texts* texts = table.Texts(c.keptKey);
        ASSERT_TRUE(texts) << c.name;
        EXPECT_EQ(*texts, c.keptTexts) << c.name;
    }
}

TEST(LocalizationTable, RowsShortOfALanguageAreCountedApart) {
    // A has one text of two and C has none, which makes two; B is complete.
    const auto table = LocalizationTable::Parse("ID|English|Chinese\nA|a\nB|b|乙\nC\n");
    EXPECT_EQ(table.UntranslatedCount(), 2u);
    EXPECT_EQ(table.ProblemCount(), 0u);
}

class DamagedTableLoad : public test::TextFixture {};

TEST_F(DamagedTableLoad, OneLineSaysWhatIsWrongAndGoodRowsStillWork) {
    // An unterminated quote, ragged rows, a keyless row, a repeat and bytes that are not UTF-8.
    GiveTable("ID|English|Chinese\n"
              "QUOTE|\"unterminated|\"未结束\n"
              "SHORT|only one\n"
              "LONG|a|b|c|d\n"
              "|no key\n"
              "QUOTE|again|再次\n"
              "BAD|\xFF\xFE|坏\n"
              "GOOD|Fine|好\n");
    Localization().SetLanguage("Chinese");
    EXPECT_EQ(Localization().GetValue("GOOD"), "好");
    // The first QUOTE row wins, so the later 再次 is not returned.
    EXPECT_EQ(Localization().GetValue("QUOTE"), "\"未结束");
    EXPECT_EQ(Localization().GetValue("BAD"), "坏");
    ASSERT_EQ(CountLines("Localization/Localization:"), 1);
    // The four are LONG with too many texts, the row without a key, the second QUOTE and BAD.
    // SHORT is counted separately below.
    EXPECT_EQ(CountLines("4 damaged rows"), 1);
    EXPECT_EQ(CountLines("1 keys lack a language"), 1);
}

TEST_F(DamagedTableLoad, TextThatIsNoTableAtAllStillLoadsAndFallsBack) {
    // The explicit length 2 keeps the leading zero byte, at which a plain C string would end.
    GiveTable(std::string("\0\x01", 2) + "garbage{\"json\": [1,2]}\n\n\n");
    Localization().SetLanguage("Chinese");
    EXPECT_EQ(store.GetInt("language", -1), 0);
    EXPECT_EQ(Localization().GetValue("TEXT_NO_21"), std::nullopt);
    EXPECT_EQ(CountLines("no ID row"), 1);
}

} // namespace
