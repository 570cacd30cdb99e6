/*
 * Checks that a moment held as a count of ticks converts without loss to and from text, Unix
 * seconds, calendar fields and a marked binary form. A tick is a ten-millionth of a second,
 * counted from the start of year 1. The tests combine fixed moments, random ones compared with
 * gmtime_r, and texts or fields that have to be refused. Parse, FromCivil and FromBinary answer
 * bad input with an empty optional, whereas the Unix-second conversion and the adding functions
 * stop at the first or last moment.
 */
#include "engine/base/DateTime.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

using namespace pv;

namespace {

TEST(DateTime, KnownMomentsHaveTheirTextAndTicks) {
    struct Case {
        std::int64_t ticks;
        const char* text;
    };
    // Both ends of the range, both sides of the Unix epoch and a leap day. The two dates in 2000
    // differ by 50,976,000,000,000 ticks, which is 59 days of 864,000,000,000: 31 in January and
    // 28 in February.
    const Case cases[] = {
        {0, "0001-01-01T00:00:00.0000000Z"},
        {DateTime::kUnixEpochTicks, "1970-01-01T00:00:00.0000000Z"},
        {DateTime::kMaxTicks, "9999-12-31T23:59:59.9999999Z"},
        {630822816000000000, "2000-01-01T00:00:00.0000000Z"},
        {630873792000000000, "2000-02-29T00:00:00.0000000Z"},
        {639028682261234567, "2026-01-01T12:43:46.1234567Z"},
        {DateTime::kUnixEpochTicks - 1, "1969-12-31T23:59:59.9999999Z"},
    };
    for (const auto& c : cases) {
        const DateTime moment = DateTime::FromTicks(c.ticks);
        EXPECT_EQ(moment.ToText(), c.text);
        const auto parsed = DateTime::Parse(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->Ticks(), c.ticks) << c.text;
    }
}

TEST(DateTime, EveryTickRoundTripsThroughTextAndAgreesWithTheCLibrary) {
    // The fixed seed repeats the same sequence on the next run, so a failing moment can be found
    // again.
    Random random(20261223);
    std::uniform_int_distribution<std::int64_t> anyTick(0, DateTime::kMaxTicks);
    // Roughly the years 1906 to 2223, so the comparison crosses the leap year 2000 and the
    // ordinary years 2100 and 2200.
    std::uniform_int_distribution<std::int64_t> unixSecond(-2'000'000'000LL, 8'000'000'000LL);
    for (int i = 0; i < 20000; ++i) {
        const DateTime moment = DateTime::FromTicks(anyTick(random.Engine()));
        const auto back = DateTime::Parse(moment.ToText());
        ASSERT_TRUE(back.has_value()) << moment.ToText();
        ASSERT_EQ(back->Ticks(), moment.Ticks()) << moment.ToText();
        ASSERT_EQ(DateTime::FromBinary(moment.ToBinary()), moment);

        const std::int64_t seconds = unixSecond(random.Engine());
        const DateTime fromUnix = DateTime::FromUnixSeconds(seconds);
        ASSERT_EQ(fromUnix.ToUnixSeconds(), seconds);
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm utc{};
        ASSERT_NE(gmtime_r(&t, &utc), nullptr);
        // The C library counts years from 1900 and months from 0, while DateTime gives both as
        // they are written.
        ASSERT_EQ(fromUnix.Year(), utc.tm_year + 1900) << seconds;
        ASSERT_EQ(fromUnix.Month(), utc.tm_mon + 1) << seconds;
        ASSERT_EQ(fromUnix.Day(), utc.tm_mday) << seconds;
        ASSERT_EQ(fromUnix.Hour(), utc.tm_hour) << seconds;
        ASSERT_EQ(fromUnix.Minute(), utc.tm_min) << seconds;
        ASSERT_EQ(fromUnix.Second(), utc.tm_sec) << seconds;
    }
}

TEST(DateTime, AcceptsShortFractionsAndOffsets) {
    struct Case {
        const char* text;
        const char* utc;
    };
    // The offset is subtracted to reach UTC: 12:43:46+08:00 becomes 04:43:46, and 23:30 at -01:30
    // gains 90 minutes and lands in the next year. A short fraction is filled up on the right, so
    // .5 is 5,000,000 ticks and not 5.
    const Case cases[] = {
        {"2026-12-23T04:43:46Z", "2026-12-23T04:43:46.0000000Z"},
        {"2026-12-23T04:43:46.5Z", "2026-12-23T04:43:46.5000000Z"},
        {"2026-12-23T04:43:46.123Z", "2026-12-23T04:43:46.1230000Z"},
        {"2026-12-23T04:43:46.1234567+00:00", "2026-12-23T04:43:46.1234567Z"},
        {"2026-12-23T12:43:46+08:00", "2026-12-23T04:43:46.0000000Z"},
        {"2026-12-31T23:30:00-01:30", "2027-01-01T01:00:00.0000000Z"},
    };
    for (const auto& c : cases) {
        const auto parsed = DateTime::Parse(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->ToText(), c.utc) << c.text;
    }
}

TEST(DateTime, UnparsableTextAnswersNothing) {
    const char* cases[] = {
        "",
        "garbage",
        "2026-12-23",
        "2026-12-23T04:43:46",           // no zone
        "2026-12-23 04:43:46Z",          // space instead of T
        "2026-12-23T04:43:46.Z",         // empty fraction
        "2026-12-23T04:43:46.12345678Z", // finer than a tick
        "2026-12-23T04:43:46.1234567Zjunk",
        " 2026-12-23T04:43:46Z",
        "2026-13-01T00:00:00Z",
        "2026-00-10T00:00:00Z",
        "2026-02-29T00:00:00Z", // not a leap year
        "1900-02-29T00:00:00Z", // centuries are not, unless divisible by 400
        "2026-04-31T00:00:00Z",
        "2026-12-23T24:00:00Z",
        "2026-12-23T23:60:00Z",
        "2026-12-23T23:59:60Z",
        "0000-01-01T00:00:00Z",
        "0001-01-01T00:00:00+00:01", // before the first moment once made UTC
        "9999-12-31T23:59:59-00:01", // after the last
        "2026-12-23T04:43:46+15:00",
        "2026-12-23T04:43:46+0800",
        "+2026-12-23T04:43:46Z",
        "２０２６-12-23T04:43:46Z", // full-width digits
        "639028682261234567",       // ticks as decimal text are not this form
    };
    for (const char* text : cases)
        EXPECT_EQ(DateTime::Parse(text), std::nullopt) << text;
}

TEST(DateTime, UnixSecondsAndBinaryForms) {
    EXPECT_EQ(DateTime::FromUnixSeconds(0), DateTime::UnixEpoch());
    EXPECT_EQ(DateTime::FromUnixSeconds(1798519426).ToText(), "2026-12-29T04:43:46.0000000Z");
    // Rounded toward the past, so a moment just before 1970 is in second -1.
    EXPECT_EQ(DateTime::FromTicks(DateTime::kUnixEpochTicks - 1).ToUnixSeconds(), -1);
    // Either extreme times ten million would overflow 64 bits, so the seconds have to be limited
    // before they are turned into ticks. DateTime() is tick 0, the first moment.
    EXPECT_EQ(DateTime::FromUnixSeconds(INT64_MAX), DateTime::FromTicks(DateTime::kMaxTicks));
    EXPECT_EQ(DateTime::FromUnixSeconds(INT64_MIN), DateTime());
    EXPECT_EQ(DateTime::FromTicks(-5), DateTime());

    const DateTime moment = *DateTime::FromCivil(2026, 12, 23, 4, 43, 46);
    // kMaxTicks is below 2 to the power 62, which leaves the top two bits free for marks. The OR
    // is done unsigned because bit 63 is the sign bit of the signed form.
    EXPECT_EQ(moment.ToBinary(),
              static_cast<std::int64_t>(static_cast<std::uint64_t>(moment.Ticks()) | (1ULL << 62)));
    // Unspecified kind (no mark) and a local mark are read as the moment they hold.
    EXPECT_EQ(DateTime::FromBinary(moment.Ticks()), moment);
    EXPECT_EQ(DateTime::FromBinary(
                  static_cast<std::int64_t>(static_cast<std::uint64_t>(moment.Ticks()) | (1ULL << 63))),
              moment);
    // A count past the last tick is refused here, whereas FromTicks above turned -5 into the first
    // moment.
    EXPECT_EQ(DateTime::FromBinary(DateTime::kMaxTicks + 1), std::nullopt);

    // Now is the system clock's moment, whatever date the host is set to, and its calendar fields
    // are those the C library gives for that second.
    using Tick = std::chrono::duration<std::int64_t, std::ratio<1, DateTime::kTicksPerSecond>>;
    // The system clock may count finer than a tick, so the reading is floored to whole ticks. One
    // reading before and one after UtcNow enclose it, which avoids guessing a tolerance.
    auto clockTicks = [] {
        return DateTime::kUnixEpochTicks +
               std::chrono::floor<Tick>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    const std::int64_t before = clockTicks();
    const DateTime now = DateTime::UtcNow();
    const std::int64_t after = clockTicks();
    EXPECT_GE(now.Ticks(), before);
    EXPECT_LE(now.Ticks(), after);
    const std::time_t second = static_cast<std::time_t>(now.ToUnixSeconds());
    std::tm civil{};
    ASSERT_NE(gmtime_r(&second, &civil), nullptr);
    EXPECT_EQ(now.Year(), civil.tm_year + 1900);
    EXPECT_EQ(now.Month(), civil.tm_mon + 1);
    EXPECT_EQ(now.Day(), civil.tm_mday);
    EXPECT_EQ(now.Hour() * 3600 + now.Minute() * 60 + now.Second(),
              civil.tm_hour * 3600 + civil.tm_min * 60 + civil.tm_sec);
    // None of these fields can be negative, so a sum of zero means that each of the three is zero.
    EXPECT_EQ(now.Date().Hour() + now.Date().Minute() + now.Date().TickOfSecond(), 0);
}

TEST(DateTime, CivilFieldsAreChecked) {
    EXPECT_EQ(DateTime::FromCivil(2024, 2, 29)->ToText(), "2024-02-29T00:00:00.0000000Z");
    EXPECT_EQ(DateTime::FromCivil(2000, 2, 29, 23, 59, 59, 9'999'999)->ToText(),
              "2000-02-29T23:59:59.9999999Z");
    EXPECT_EQ(DateTime::FromCivil(2023, 2, 29), std::nullopt);
    EXPECT_EQ(DateTime::FromCivil(10000, 1, 1), std::nullopt);
    // 9,999,999 is the last tick within a second. Ten million is refused and not carried into the
    // next second.
    EXPECT_EQ(DateTime::FromCivil(2026, 1, 1, 0, 0, 0, 10'000'000), std::nullopt);
    EXPECT_EQ(DateTime().AddSeconds(-1), DateTime());
    // The plain sum would overflow, so the limit has to be applied without forming it first.
    EXPECT_EQ(DateTime::FromTicks(DateTime::kMaxTicks).AddTicks(INT64_MAX),
              DateTime::FromTicks(DateTime::kMaxTicks));
    EXPECT_EQ(DateTime::UnixEpoch().AddSeconds(86'400).ToText(), "1970-01-02T00:00:00.0000000Z");
}

} // namespace
