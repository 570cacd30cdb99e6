/*
 * Checks the typed layer over the preference store: which text or number each setter leaves in the
 * store, and what each getter makes of a value that is absent, odd or of the wrong type. Most
 * tests use the two sides against each other, writing through one and looking through the other,
 * because the stored form has to stay readable for data saved earlier. Reads fall back to a
 * default and writes report failure by their result. Problems are logged sparingly, and the tests
 * count the lines.
 */
#include "PlayerDataFixture.h"
#include "backends/LogCapture.h"

#include <functional>

using namespace pv;

namespace {

class PlayerPrefsUtilTest : public test::PlayerDataTest {};

TEST_F(PlayerPrefsUtilTest, BoolIsTrueOnlyForTheTextOne) {
    struct Case {
        const char* stored; // nullptr: absent
        bool defaultValue;
        bool expected;
    };
    // The default counts only when the key is absent. Present text other than "1" is false even
    // where the default is true, as the "true" row shows, and " 1" is not trimmed.
    const Case cases[] = {
        {nullptr, true, true}, {nullptr, false, false}, {"1", false, true}, {"0", true, false},
        {"true", true, false}, {"True", false, false},  {"", true, false},  {" 1", false, false},
    };
    for (const Case& c : cases) {
        Prefs.DeleteAll();
        if (c.stored) Prefs.SetString("AudioMusicState", c.stored);
        EXPECT_EQ(PlayerPrefsUtil::GetBool("AudioMusicState", c.defaultValue), c.expected)
            << (c.stored ? c.stored : "(absent)") << ", default " << c.defaultValue;
    }
    PlayerPrefsUtil::SetBool("AudioEffectState", false);
    EXPECT_EQ(Prefs.GetString("AudioEffectState"), "0");
    PlayerPrefsUtil::SetBool("AudioEffectState", true);
    EXPECT_EQ(Prefs.GetString("AudioEffectState"), "1");
}

TEST_F(PlayerPrefsUtilTest, StringListsEndEveryElementWithALineFeed) {
    EXPECT_TRUE(PlayerPrefsUtil::SetStringList("list", {"a", "b"}));
    // The last element gets its line feed too, so the text ends with one.
    EXPECT_EQ(Prefs.GetString("list"), "a\nb\n");
    EXPECT_EQ(PlayerPrefsUtil::GetStringList("list"), (std::vector<std::string>{"a", "b"}));

    struct Case {
        const char* stored;
        std::vector<std::string> read;
    };
    // The comma operator stores the text and then reads it back within one expression. Empty
    // pieces are dropped and a last element without its line feed still counts, so "\nx\n\ny"
    // reads as x and y.
    for (const Case& c : {Case{"", {}}, Case{"\n\n", {}}, Case{"x", {"x"}}, Case{"\nx\n\ny", {"x", "y"}}})
        EXPECT_EQ((Prefs.SetString("list", c.stored), PlayerPrefsUtil::GetStringList("list")), c.read)
            << "stored '" << c.stored << "'";
    EXPECT_TRUE(PlayerPrefsUtil::GetStringList("absent").empty());

    // An element with a line feed in it would come back as two: refused whole, old list kept.
    PlayerPrefsUtil::SetStringList("list", {"a", "b"});
    // Opened after the accepted write, so the one line counted below belongs to the refusal.
    test::LogCapture log;
    EXPECT_FALSE(PlayerPrefsUtil::SetStringList("list", {"ok", "two\nlines"}));
    EXPECT_EQ(Prefs.GetString("list"), "a\nb\n");
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(PlayerPrefsUtilTest, DateTimesRoundTripThroughTheirTextForm) {
    // The last argument counts ticks of 100 ns, so 1234567 becomes the seven digits after the
    // seconds. A text form with fewer digits would lose part of the moment.
    const DateTime moment = *DateTime::FromCivil(2026, 12, 23, 4, 43, 46, 1234567);
    PlayerPrefsUtil::SetDateTime("when", moment);
    EXPECT_EQ(Prefs.GetString("when"), "2026-12-23T04:43:46.1234567Z");
    EXPECT_EQ(PlayerPrefsUtil::GetDateTime("when"), moment);

    // Without a value the setter stores the current time, which must lie between two clock
    // readings. This also needs the full fraction to survive: cut to whole seconds, the stored
    // time could fall before the first reading.
    const DateTime before = DateTime::UtcNow();
    PlayerPrefsUtil::SetDateTime("now");
    const DateTime now = PlayerPrefsUtil::GetDateTime("now");
    EXPECT_LE(before, now);
    EXPECT_LE(now, DateTime::UtcNow());

    // One day after the epoch, so a fallback that was ignored in favour of the built-in epoch
    // default would show.
    const DateTime fallback = DateTime::FromUnixSeconds(86400);
    EXPECT_EQ(PlayerPrefsUtil::GetDateTime("absent"), DateTime::UnixEpoch());
    EXPECT_EQ(PlayerPrefsUtil::GetDateTime("absent", fallback), fallback);
}

// A value that is not what its key should hold reads as the default, and the log says so once.
TEST_F(PlayerPrefsUtilTest, WrongShapedValuesReadAsTheDefaultWithOneLogLine) {
    PlayerDataModule& player = PlayerDataModule::Instance();
    struct Case {
        const char* name;
        std::function<void()> store;
        std::function<bool()> readsDefault;
    };
    // Values are neither converted nor read in part. The text "350" does not become 350 coins but
    // the default 200, the float 2.0 does not become background 2, and "1700000000s" gives 0
    // rather than the digits before the letter.
    const Case cases[] = {
        {"balance as letters", [&] { Prefs.SetString("CurrentBalance", "abc"); },
         [&] { return player.Balance() == Decimal(); }},
        {"balance as a number", [&] { Prefs.SetInt("CurrentBalance", 12); },
         [&] { return player.Balance() == Decimal(); }},
        {"coins as text", [&] { Prefs.SetString("PlayerMoney", "350"); },
         [&] { return player.Money() == 200; }},
        {"background as a float", [&] { Prefs.SetFloat("BackgroundTheme", 2.0f); },
         [&] { return player.BackgroundTheme() == 1; }},
        {"fail rate as text", [&] { Prefs.SetString("FailRate4", "0.3"); },
         [&] { return PlayerPrefsUtil::GetFloat("FailRate4", 0.3f) == 0.3f; }},
        {"date that is no date", [&] { Prefs.SetString("when", "yesterday"); },
         [&] { return PlayerPrefsUtil::GetDateTime("when") == DateTime::UnixEpoch(); }},
        {"time with trailing junk", [&] { Prefs.SetString("NextTurnTableTime", "1700000000s"); },
         [&] { return PlayerPrefsUtil::GetInt64("NextTurnTableTime", 0) == 0; }},
        {"switch as a number", [&] { Prefs.SetInt("AudioMusicState", 1); },
         [&] { return PlayerPrefsUtil::GetBool("AudioMusicState", true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs.DeleteAll();
        // Two cases use CurrentBalance. If the first report were still remembered, the second case
        // could stay silent and miss its expected line.
        PlayerPrefsUtil::SetStore(&Prefs); // forgets what was reported
        c.store();
        test::LogCapture log;
        // Read twice on purpose: the second read must give the default again but add no further
        // line.
        EXPECT_TRUE(c.readsDefault());
        EXPECT_TRUE(c.readsDefault());
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    // A value equal to the default is just that, and says nothing.
    Prefs.SetInt("PlayerMoney", 200);
    test::LogCapture log;
    // A getter therefore cannot take a result equal to its default as the sign of a wrong value;
    // it has to look at what is stored.
    EXPECT_EQ(player.Money(), 200);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PlayerPrefsUtilTest, TimesAndAmountsAreKeptAsDecimalText) {
    // Larger than a 32-bit int can hold (2,147,483,647), so a narrowing anywhere on the way would
    // change it.
    PlayerPrefsUtil::SetInt64("LastDailyRewardTime", 4'102'444'800);
    EXPECT_EQ(Prefs.GetString("LastDailyRewardTime"), "4102444800");
    EXPECT_EQ(PlayerPrefsUtil::GetInt64("LastDailyRewardTime", -100), 4'102'444'800);
    EXPECT_EQ(PlayerPrefsUtil::GetInt64("NextTurnTableTime", -100), -100);
    PlayerPrefsUtil::SetInt64("t", -100);
    // The default differs from the stored -100, so this proves that the minus sign is read back
    // and that the fallback was not used.
    EXPECT_EQ(PlayerPrefsUtil::GetInt64("t", 0), -100);

    PlayerPrefsUtil::SetDecimal("CashTotal", *Decimal::Parse("100.50"));
    EXPECT_EQ(Prefs.GetString("CashTotal"), "100.50");
    EXPECT_EQ(PlayerPrefsUtil::GetDecimal("CashTotal").ToString(), "100.50");
}

TEST_F(PlayerPrefsUtilTest, WithoutAStoreReadsAreDefaultsAndWritesFailWithOneLine) {
    PlayerPrefsUtil::SetStore(nullptr);
    test::LogCapture log;
    EXPECT_EQ(PlayerPrefsUtil::GetInt("CurrentLevel", 7), 7);
    EXPECT_TRUE(PlayerPrefsUtil::GetBool("AudioMusicState", true));
    EXPECT_FALSE(PlayerPrefsUtil::Exists("CurrentLevel"));
    EXPECT_TRUE(log.Errors().empty());
    // Reads without a store are silent, failed writes are not. The two writes use different keys
    // and still share a single log line, so the report is about the missing store, not about the
    // key.
    EXPECT_FALSE(PlayerPrefsUtil::SetInt("CurrentLevel", 3));
    EXPECT_FALSE(PlayerPrefsUtil::SetString("UserID", "0123456789abcdef"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(PlayerPrefsUtilTest, ClearForgetsEveryKey) {
    PlayerPrefsUtil::SetInt("CurrentLevel", 4);
    PlayerPrefsUtil::SetString("UserID", "0123456789abcdef");
    EXPECT_TRUE(PlayerPrefsUtil::Exists("CurrentLevel"));
    // One key holds a number and the other a text, and both must go. Afterwards CurrentLevel reads
    // as the default 0 instead of 4.
    EXPECT_TRUE(PlayerPrefsUtil::Clear());
    EXPECT_EQ(Prefs.Size(), 0u);
    EXPECT_EQ(PlayerPrefsUtil::GetInt("CurrentLevel", 0), 0);
}

} // namespace
