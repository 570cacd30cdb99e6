/*
 * Pins what the level parser and the board check each accept and refuse, using literal JSON texts.
 * The two stages are judged apart: FromJson looks at syntax and field types, ValidateForBoard at
 * whether the parsed level can be played. A text meant for the second stage must therefore get
 * through the first. Refusals are matched by a fragment of their message, so the rest of the
 * wording may change.
 */
#include "core/GameLevel.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

// Keep one alive at a time: there is a single log sink, and the destructor clears it instead of
// restoring an earlier one. The sink holds this object's address, so the capture must not be
// copied or moved. Lines of every log level are kept.
class LogCapture {
public:
    LogCapture() {
        Log::SetSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { Log::SetSink({}); }
    std::vector<std::string> lines;
};

} // namespace

TEST(GameLevelJson, KeysMatchInAnyLetterCaseAndUnknownKeysAreSkipped) {
    const auto read = GameLevel::FromJson(R"({
        "ID": 4, "Difficult": 3, "CardCount": 3, "STARSCORE": [10, 20.0, 30],
        "LaYeRs": [[[0, 0], [1, 0.5]], [[0.5, 0.5, 2.9]]],
        "author": "someone", "extra": {"nested": [1, 2]}
    })");
    // Stops the test on failure, because the next line dereferences the parsed level.
    ASSERT_TRUE(read) << read.Error;
    const GameLevel& level = *read.Level;
    EXPECT_EQ(level.id, 4);
    EXPECT_EQ(level.difficult, 3);
    EXPECT_EQ(level.cardCount, 3);
    // 20.0 is written with a fraction part but is a whole number, so it is accepted as 20.
    EXPECT_EQ(level.starScore, (std::vector<std::int32_t>{10, 20, 30}));
    ASSERT_EQ(level.layers.size(), 2u);
    EXPECT_EQ(level.layers[0][1], (std::vector<float>{1.0f, 0.5f}));
    EXPECT_EQ(level.layers[1][0], (std::vector<float>{0.5f, 0.5f, 2.9f}));
    EXPECT_TRUE(read.Error.empty());
}

TEST(GameLevelJson, AbsentOrNullFieldsStayZeroOrEmpty) {
    // The third text is an empty object behind a UTF-8 byte order mark, which must be skipped.
    for (const char* text : {"{}", R"({"cardCount": null, "layers": null})", "\xEF\xBB\xBF{}"}) {
        const auto read = GameLevel::FromJson(text);
        ASSERT_TRUE(read) << text << ": " << read.Error;
        EXPECT_EQ(read.Level->id, 0);
        EXPECT_EQ(read.Level->difficult, 0);
        EXPECT_EQ(read.Level->cardCount, 0);
        EXPECT_TRUE(read.Level->starScore.empty());
        EXPECT_TRUE(read.Level->layers.empty());
    }
}

TEST(GameLevelJson, BadTextIsRefusedNamingTheFieldWithOneLogLine) {
    struct Case {
        std::string text;
        const char* mentions;
    };
    // Numbers fail on range as well as type: 3000000000 exceeds the 32-bit maximum of 2147483647,
    // and 1e300 does not fit a float. Nesting counts even under an unknown key, but brackets
    // inside a string do not, so that text fails on its trailing comma instead. The last text
    // passes its length, 10, to keep the embedded zero byte.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"cardCount\": 3", "not valid JSON"},
        {"{\"cardCount\": 3,}", "not valid JSON"},
        {"[1, 2, 3]", "must be a JSON object"},
        {"42", "must be a JSON object"},
        {R"({"cardCount": "3"})", "'cardCount'"},
        {R"({"CARDCOUNT": 2.5})", "'cardCount'"},
        {R"({"difficult": true})", "'difficult'"},
        {R"({"id": 3000000000})", "'id'"},
        {R"({"id": -3000000000})", "'id'"},
        {R"({"starScore": 5})", "'starScore'"},
        {R"({"starScore": [1, "2"]})", "'starScore[1]'"},
        {R"({"layers": {"0": []}})", "'layers'"},
        {R"({"layers": [[[0, 0]], 7]})", "'layers[1]'"},
        {R"({"layers": [[[0, 0], "1,1"]]})", "'layers[0][1]'"},
        {R"({"layers": [[[0, null]]]})", "'layers[0][0][1]'"},
        {R"({"layers": [[[0, 1e300]]]})", "'layers[0][0][1]'"},
        {std::string(100000, '['), "nests deeper"},
        {"{\"notes\": " + std::string(40, '[') + std::string(40, ']') + "}", "nests deeper"},
        {R"({"notes": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", "id": 1,})", "not valid JSON"},
        {std::string("{\"id\": 1\0}", 10), "not valid JSON"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, set before parsing, so the count of one line belongs to
        // this text alone.
        LogCapture capture;
        const auto read = GameLevel::FromJson(c.text);
        EXPECT_FALSE(read) << c.text.substr(0, 40);
        EXPECT_NE(read.Error.find(c.mentions), std::string::npos)
            << c.text.substr(0, 40) << " -> " << read.Error;
        EXPECT_EQ(capture.lines.size(), 1u) << c.text.substr(0, 40);
    }
}

TEST(GameLevelValidate, BoardNeedsMatchingCountTwoValuesAndWellFormedPositions) {
    struct Case {
        const char* text;
        const char* mentions; // empty: the level is fit to play
    };
    // The first level has 2 + 1 = 3 places and passes with cardCount 3; the same places with
    // cardCount 4 are refused. 1e20 fits a float, so it parses and is refused only here, as a tile
    // value.
    const Case cases[] = {
        {R"({"difficult": 2, "cardCount": 3, "layers": [[[0, 0], [1, 0]], [[0.5, 0]]]})", ""},
        {R"({"difficult": 2, "cardCount": 2, "layers": [[[0, 0, 3], [1, 0, 1]]]})", ""},
        {R"({"difficult": 2, "cardCount": 4, "layers": [[[0, 0], [1, 0]], [[0.5, 0]]]})", "3 positions"},
        {R"({"difficult": 2, "cardCount": 0, "layers": []})", "at least one tile"},
        {R"({"difficult": 1, "cardCount": 1, "layers": [[[0, 0]]]})", "difficult is 1"},
        {R"({"cardCount": 1, "layers": [[[0, 0]]]})", "difficult is 0"},
        {R"({"difficult": 2, "cardCount": 2, "layers": [[[0, 0], [1]]]})", "layers[0][1] has 1 numbers"},
        {R"({"difficult": 2, "cardCount": 1, "layers": [[[0, 0, 1, 1]]]})", "layers[0][0] has 4 numbers"},
        {R"({"difficult": 2, "cardCount": 1, "layers": [[[0, 0, 0.5]]]})", "a tile value is 1 or more"},
        {R"({"difficult": 2, "cardCount": 1, "layers": [[[0, 0, 1e20]]]})", "a tile value is 1 or more"},
    };
    for (const auto& c : cases) {
        const auto read = GameLevel::FromJson(c.text);
        ASSERT_TRUE(read) << c.text << ": " << read.Error;
        const std::string error = read.Level->ValidateForBoard();
        // An empty fragment is found in any string, so fit levels need an exact comparison or
        // every error would pass.
        if (*c.mentions == '\0')
            EXPECT_EQ(error, "") << c.text;
        else
            EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << " -> " << error;
    }
}
