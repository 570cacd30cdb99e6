// The driver's command lines: what each one means, and the reason a line is refused.
#include "app/ScriptDriver.h"

#include <gtest/gtest.h>

using namespace pv;
using Kind = ScriptCommand::Kind;

TEST(ScriptDriverParse, CommandsAndTheirArguments) {
    struct Case {
        const char* line;
        Kind kind;
    };
    // The padded settle and the quit ending in a carriage return show that whitespace around a
    // command is dropped, so scripts with Windows line endings work too.
    for (const Case& c :
         {Case{"wait 1.5", Kind::Wait}, Case{"  settle  ", Kind::Settle},
          Case{"tap-tile 2 -1.5 3", Kind::TapTile}, Case{"tap Game/BottomTools/BackPropBtn", Kind::Tap},
          Case{"back", Kind::Back}, Case{"screenshot out.png", Kind::Screenshot}, Case{"dump -", Kind::Dump},
          Case{"restart", Kind::Restart}, Case{"quit\r", Kind::Quit}, Case{"audio", Kind::Audio},
          Case{"inspect UIManager/SettingPanel", Kind::Inspect}}) {
        SCOPED_TRACE(c.line);
        const ParsedLine parsed = ScriptDriver::Parse(c.line);
        // Stops the test on a refused line, since the next check dereferences the optional
        // command.
        ASSERT_TRUE(parsed.command) << parsed.error;
        EXPECT_EQ(parsed.command->kind, c.kind);
    }
    // The layer is a whole number, while the position may be negative and fractional, so each
    // lands in its own field.
    const ParsedLine tile = ScriptDriver::Parse("tap-tile 2 -1.5 3");
    EXPECT_EQ(tile.command->group, 2);
    EXPECT_FLOAT_EQ(tile.command->x, -1.5f);
    EXPECT_FLOAT_EQ(tile.command->y, 3.0f);
    EXPECT_DOUBLE_EQ(ScriptDriver::Parse("wait 0.25").command->seconds, 0.25);
    EXPECT_EQ(ScriptDriver::Parse("tap Game/Board").command->argument, "Game/Board");
}

TEST(ScriptDriverParse, BlankLinesAndCommentsAreSkipped) {
    // A hash sign starts a comment even after leading spaces. Such a line is neither a command nor
    // an error, and Skipped() is what tells it apart from a refused line.
    for (const char* line : {"", "   ", "\t", "# wait 1", "   #tap x", "#"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(ScriptDriver::Parse(line).Skipped());
    }
}

TEST(ScriptDriverParse, RefusedLinesSayWhy) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // The cases go in pairs of rules: a wrong count of arguments is reported differently from an
    // argument of the wrong form. Command names are case-sensitive. Some refused values are
    // well-formed numbers: 1e9 seconds is too long a wait, and nan or inf could pass a plain
    // number conversion. A unit stuck to the number, as in 1s, is refused rather than cut off. The
    // lone dash that dump accepts is no file name for screenshot.
    for (const Case& c : {Case{"jump 3", "unknown command 'jump'"},
                          Case{"Wait 1", "unknown command 'Wait'"},
                          Case{"wait", "'wait' takes one number"},
                          Case{"wait soon", "'wait' needs seconds"},
                          Case{"wait -1", "'wait' needs seconds"},
                          Case{"wait nan", "'wait' needs seconds"},
                          Case{"wait 1e9", "'wait' needs seconds"},
                          Case{"wait 1s", "'wait' needs seconds"},
                          Case{"settle now", "'settle' takes no arguments"},
                          Case{"audio on", "'audio' takes no arguments"},
                          Case{"inspect", "'inspect' takes one node path"},
                          Case{"tap-tile 1 2", "'tap-tile' takes GROUP X Y"},
                          Case{"tap-tile -1 0 0", "needs a layer number"},
                          Case{"tap-tile 1.5 0 0", "needs a layer number"},
                          Case{"tap-tile 0 x 0", "needs a board position"},
                          Case{"tap-tile 0 0 inf", "needs a board position"},
                          Case{"tap", "'tap' takes one node path"},
                          Case{"tap a b", "'tap' takes one node path"},
                          Case{"dump", "'dump' takes one file name"},
                          Case{"screenshot -", "needs a file name"},
                          Case{"quit now", "'quit' takes no arguments"}}) {
        SCOPED_TRACE(c.line);
        const ParsedLine parsed = ScriptDriver::Parse(c.line);
        EXPECT_FALSE(parsed.command);
        // Only a fragment has to match, so a message can say more around it; the layer cases give
        // just the end of theirs.
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
    }
}

TEST(ScriptDriverParse, SetPrefTakesTheValueAsTheStoreWouldKeepIt) {
    struct Case {
        const char* line;
        const char* key;
        nlohmann::json value;
    };
    // The value is read as JSON, which decides its type: 150 is an integer, 0.25 a fraction, and
    // quoted digits stay text. It takes the rest of the line, so the space inside "two words" does
    // not split it, and spaces around it do not count. The last case is the lowest 32-bit integer,
    // still accepted.
    for (const Case& c :
         {Case{"set-pref PlayerMoney 150", "PlayerMoney", 150},
          Case{"set-pref FailRate4 0.25", "FailRate4", 0.25},
          Case{"set-pref LastDailyRewardTime \"1766620800\"", "LastDailyRewardTime", "1766620800"},
          Case{"set-pref Name  \"two words\" ", "Name", "two words"},
          Case{"set-pref Low -2147483648", "Low", INT32_MIN}}) {
        SCOPED_TRACE(c.line);
        const ParsedLine parsed = ScriptDriver::Parse(c.line);
        ASSERT_TRUE(parsed.command) << parsed.error;
        EXPECT_EQ(parsed.command->kind, Kind::SetPref);
        EXPECT_EQ(parsed.command->argument, c.key);
        EXPECT_EQ(parsed.command->value, c.value);
        // JSON numbers compare by value across types, so 150 would equal 150.0 above; this catches
        // an integer that was parsed as a fraction.
        EXPECT_EQ(parsed.command->value.is_number_integer(), c.value.is_number_integer());
    }
    const ParsedLine clock = ScriptDriver::Parse("clock 86400");
    ASSERT_TRUE(clock.command) << clock.error;
    EXPECT_EQ(clock.command->kind, Kind::Clock);
    EXPECT_EQ(clock.command->clockSeconds, 86400);
    // A negative offset is accepted, so the clock can be moved back as well.
    EXPECT_EQ(ScriptDriver::Parse("clock -3600").command->clockSeconds, -3600);

    // In this list the key field holds the expected piece of the error message, and the value is
    // left null and not read. The integer 2147483648 is one past the 32-bit maximum. Two values
    // after the key are refused as a whole, and 1e12 is not taken as whole seconds.
    for (const Case& c :
         {Case{"set-pref Key", "takes KEY JSON", {}}, Case{"set-pref Key true", "number or string", {}},
          Case{"set-pref Key [1]", "number or string", {}}, Case{"set-pref Key 1 2", "number or string", {}},
          Case{"set-pref Key 2147483648", "whole numbers from", {}}, Case{"clock", "'clock' takes one", {}},
          Case{"clock 1.5", "whole seconds", {}}, Case{"clock soon", "whole seconds", {}},
          Case{"clock 1e12", "whole seconds", {}}}) {
        SCOPED_TRACE(c.line);
        const ParsedLine parsed = ScriptDriver::Parse(c.line);
        EXPECT_FALSE(parsed.command);
        EXPECT_NE(parsed.error.find(c.key), std::string::npos) << parsed.error;
    }
}
