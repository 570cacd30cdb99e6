/*
 * Pins the results of the TimeUtil helpers: countdown texts, date parsing and formatting, and
 * year, month, quarter and week arithmetic. Most expectations use fixed civil dates built by At,
 * so they do not depend on the day of the run. Tests that must read the real clock take one
 * reading and compare other results with it, exactly or within a small tolerance. ZoneScope
 * changes the time zone of the whole process, so its lifetime decides which checks run in which
 * zone.
 */
#include "services/TimeUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace pv;

namespace {

// Dereferences the FromCivil result without checking it, so pass only dates that exist.
DateTime At(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return *DateTime::FromCivil(y, m, d, h, min, s);
}

// Runs the body with the device's zone set to `tz` (a POSIX zone), then puts the old one back.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        // The old value is copied into a string before setenv runs, because setenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", tz, 1);
        // tzset makes the C library read the changed variable, so that local-time conversions
        // follow it.
        tzset();
    }
    ~ZoneScope() {
        // An empty m_old stands for no saved value, so the variable is removed instead of being
        // set to an empty text.
        if (m_old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_old.c_str(), 1);
        tzset();
    }

private:
    std::string m_old;
};

} // namespace

TEST(TimeUtil, CountdownTexts) {
    // Negative counts show as zero, the hour part appears from 3600 on, and hours do not wrap into
    // days. For example 3725 = 1 x 3600 + 2 x 60 + 5 gives 01:02:05, and 360000 / 3600 gives 100
    // hours.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "00:00"},   {-7, "00:00"},   {5, "00:05"},       {59, "00:59"},      {60, "01:00"},
        {125, "02:05"}, {3599, "59:59"}, {3600, "01:00:00"}, {3725, "01:02:05"}, {360000, "100:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TimeUtil::SecondsToString(seconds), text) << seconds;
}

TEST(TimeUtil, SameDayReadsTheStampLocallyAndTodayInUtc) {
    const std::int64_t now = TimeUtil::GetCurrTime();
    // Unix time gives each day exactly 86400 seconds, so the remainder is the time since UTC
    // midnight: 100000 % 86400 = 13600, and 100000 - 13600 = 86400.
    const std::int64_t midnight = now - now % 86400; // today 00:00 UTC
    struct Case {
        const char* zone;
        std::int64_t stamp;
        bool sameDay;
    };
    // POSIX zone signs are reversed: EST5 is five hours behind UTC and CST-8 eight hours ahead.
    // The row for tomorrow expects true, so a stamp whose date lies after today also passes.
    const std::vector<Case> cases = {
        {"UTC0", midnight + (now - midnight) / 2, true}, // earlier today
        {"UTC0", midnight - 1, false},                   // yesterday
        {"UTC0", midnight + 86400 + 60, true},           // dated tomorrow
        {"EST5", midnight + 2 * 3600, false},            // 02:00 UTC is 21:00 yesterday at UTC-5
        {"CST-8", midnight - 4 * 3600, true},            // 20:00 UTC yesterday is 04:00 today at UTC+8
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so each pass restores the old zone before the next one sets
        // its own.
        ZoneScope zone(c.zone);
        EXPECT_EQ(TimeUtil::UtcSameDay(c.stamp), c.sameDay) << c.zone << " " << c.stamp - midnight;
    }
    ZoneScope zone("EST5");
    EXPECT_EQ(TimeUtil::GetDateTime(midnight + 2 * 3600).Hour(), 21);
}

TEST(TimeUtil, ClockReadings) {
    const std::int64_t before = std::time(nullptr);
    const std::int64_t now = TimeUtil::GetCurrTime();
    // The reading lies between the earlier one and one second more, which leaves room for the
    // clock to tick between the two calls.
    EXPECT_LE(before, now);
    EXPECT_LE(now, before + 1);
    EXPECT_EQ(TimeUtil::GetCurrTime(At(1970, 1, 2)), 86400);
    EXPECT_EQ(TimeUtil::GetDate().size(), 10u);
    EXPECT_EQ(TimeUtil::GetDate(), TimeUtil::GetTime("yyyy-MM-dd"));
    const auto tomorrow = TimeUtil::Parse(TimeUtil::GetDateTimeOfDay(1));
    const auto later = TimeUtil::Parse(TimeUtil::GetDateTimeOfMinutes(90));
    ASSERT_TRUE(tomorrow && later);
    // The texts are parsed back and compared with the reading above: one day is 86400 s and 90
    // minutes are 5400 s. Two seconds of slack cover the time that passes between the calls.
    EXPECT_NEAR(static_cast<double>(tomorrow->ToUnixSeconds() - now), 86400.0, 2.0);
    EXPECT_NEAR(static_cast<double>(later->ToUnixSeconds() - now), 5400.0, 2.0);
}

TEST(TimeUtil, TextsAndFormats) {
    EXPECT_EQ(TimeUtil::GetDate("2026-12-25 08:30:00", "-"), "2026-12-25");
    // The second argument comes back for 1900-01-01 as well, although that is a real date, just as
    // for an empty text or month 13.
    EXPECT_EQ(TimeUtil::GetDate("1900-01-01", "none"), "none");
    EXPECT_EQ(TimeUtil::GetDate("", "none"), "none");
    EXPECT_EQ(TimeUtil::GetDate("2026-13-01", "none"), "none");
    // The number packs a date as yyyymmdd: 2026 x 10000 + 12 x 100 + 25. Seven digits or a
    // negative number come back as plain decimal text.
    EXPECT_EQ(TimeUtil::FormatDate(20261225), "2026-12-25");
    EXPECT_EQ(TimeUtil::FormatDate(20261225, true), "2026年12月25日");
    EXPECT_EQ(TimeUtil::FormatDate(2026125), "2026125");
    EXPECT_EQ(TimeUtil::FormatDate(-20261225), "-20261225");
    // An all-zero date is handed back unchanged whatever the format, while other text that cannot
    // be read becomes N/A.
    EXPECT_EQ(TimeUtil::GetStandardDateTime("0000-0-0 0:00:00", "yyyy"), "0000-0-0 0:00:00");
    EXPECT_EQ(TimeUtil::GetStandardDateTime("2026/12/05 7:04", "yyyy年M月d日 HH:mm"), "2026年12月5日 07:04");
    EXPECT_EQ(TimeUtil::GetStandardDateTime("soon", "yyyy"), "N/A");
    // A tick is 100 ns, so 1234567 ticks are 0.1234567 s and fff cuts that to 123. Hour 15 is 03
    // PM under hh and tt; quotes and the backslash let letters through as plain text.
    EXPECT_EQ(
        TimeUtil::Format(At(2026, 12, 25, 15, 4, 5).AddTicks(1234567), "yy-MM-dd hh:mm:ss.fff tt 'at' HH\\h"),
        "26-12-25 03:04:05.123 PM at 15h");
    for (const auto& [text, ok] : std::vector<std::pair<std::string, bool>>{{"9:05", true},
                                                                            {"23:59:59", true},
                                                                            {"24:00", false},
                                                                            {"12:60", false},
                                                                            {"7", false},
                                                                            {"", false}})
        EXPECT_EQ(TimeUtil::IsTime(text), ok) << text;
}

TEST(TimeUtil, YearsMonthsAndQuarters) {
    const DateTime max = TimeUtil::MaxValue();
    struct Year {
        int year;
        bool leap;
        int days;
    };
    // 1900 is divisible by 100 but not by 400, so it is no leap year, while 2000 is. The years 1
    // and 9999 are treated as out of range and give -1 days.
    for (const Year& y : std::vector<Year>{{2024, true, 366},
                                           {2026, false, 365},
                                           {1900, false, 365},
                                           {2000, true, 366},
                                           {1, false, -1},
                                           {9999, false, -1}}) {
        EXPECT_EQ(TimeUtil::YearIsLeap(y.year), y.leap) << y.year;
        EXPECT_EQ(TimeUtil::YearOfTotalDay(y.year), y.days) << y.year;
    }
    EXPECT_EQ(TimeUtil::YearOfFirstDay(2026), At(2026, 1, 1));
    EXPECT_EQ(TimeUtil::YearOfLastDay(2026), At(2026, 12, 31));
    // Helpers that return a date report a refused year or month with MaxValue, where those that
    // return a count use -1.
    EXPECT_EQ(TimeUtil::YearOfFirstDay(9999), max);

    EXPECT_EQ(TimeUtil::MonthOfTotalDay(2024, 2), 29);
    EXPECT_EQ(TimeUtil::MonthOfTotalDay(2026, 2), 28);
    EXPECT_EQ(TimeUtil::MonthOfTotalDay(2026, 13), -1);
    EXPECT_GE(TimeUtil::MonthOfTotalDay(), 28);
    EXPECT_EQ(TimeUtil::MonthOfFirstDay(2026, 4), At(2026, 4, 1));
    EXPECT_EQ(TimeUtil::MonthOfLastDay(2026, 4), At(2026, 4, 30));
    EXPECT_EQ(TimeUtil::MonthOfLastDay(2026, 0), max);
    EXPECT_EQ(TimeUtil::MonthOfFirstDay().Day(), 1);
    EXPECT_EQ(TimeUtil::MonthOfLastDay().Day(), TimeUtil::MonthOfTotalDay());

    // Integer division groups the months by three: 3 gives 5 / 3 = 1, 4 gives 6 / 3 = 2 and 12
    // gives 14 / 3 = 4.
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(TimeUtil::QuarterOfCurrent(month), (month + 2) / 3);
    EXPECT_EQ(TimeUtil::QuarterOfCurrent(0), -1);
    EXPECT_EQ(TimeUtil::QuarterOfCurrent(), TimeUtil::QuarterOfCurrent(DateTime::UtcNow().Month()));
    const auto q2 = TimeUtil::QuarterOfDate(2026, 2);
    EXPECT_EQ(q2.first, At(2026, 4, 1));
    // 10,000 ticks are one millisecond, so a quarter ends at 23:59:59.999 of its last day, here 30
    // June.
    EXPECT_EQ(q2.second, At(2026, 7, 1).AddTicks(-10'000));
    EXPECT_EQ(TimeUtil::QuarterOfDate(At(2026, 11, 3, 9)).first, At(2026, 10, 1));
    EXPECT_EQ(TimeUtil::QuarterOfDate(At(2026, 11, 3)).second, At(2027, 1, 1).AddTicks(-10'000));
    // A quarter outside 1 to 4 gives the widest possible range, not an empty one.
    EXPECT_EQ(TimeUtil::QuarterOfDate(2026, 5), std::make_pair(TimeUtil::MinValue(), max));
}

TEST(TimeUtil, DaysAndWeeks) {
    EXPECT_EQ(TimeUtil::GetDayOfWeek(At(2026, 12, 25)), DayOfWeek::Friday);
    EXPECT_EQ(TimeUtil::GetDayOfWeek(At(1970, 1, 1)), DayOfWeek::Thursday);
    // 1 December 2026 is a Tuesday; 24 days to the 25th: 3 weeks and Tue, Wed, Thu left over.
    EXPECT_EQ(TimeUtil::WeekOfTotalWeeks(At(2026, 12, 1), At(2026, 12, 25), DayOfWeek::Sunday), 3);
    // Wednesday is among the three days left over, so it adds one to the full weeks: 3 + 1 = 4.
    EXPECT_EQ(TimeUtil::WeekOfTotalWeeks(At(2026, 12, 1), At(2026, 12, 25), DayOfWeek::Wednesday), 4);
    // Calendar days are counted, not elapsed hours: two hours across midnight make 1. The result
    // is the second date minus the first, and unreadable text gives 0.
    EXPECT_EQ(TimeUtil::DateDiff(At(2026, 12, 24, 23), At(2026, 12, 25, 1)), 1);
    EXPECT_EQ(TimeUtil::DateDiff("2026-12-25", "2026-12-01"), -24);
    EXPECT_EQ(TimeUtil::DateDiff("x", "2026-12-01"), 0);

    const std::int64_t eightAm = 1766592000; // 2025-12-25 00:00 at UTC+8
    // True here means that both stamps lie within one UTC+8 day, even 86399 s apart; one second
    // across its midnight gives false.
    EXPECT_TRUE(TimeUtil::IsMoreThanOneDay(eightAm, eightAm + 86399));
    EXPECT_FALSE(TimeUtil::IsMoreThanOneDay(eightAm - 1, eightAm));

    // 21 December 2026 is a Monday, and the result is the Friday to Sunday of that week. Asked on
    // Sunday the 27th, it still names the same three days, because weeks run from Monday to
    // Sunday.
    EXPECT_EQ(TimeUtil::GetTournamentDate(At(2026, 12, 21, 10), "MM-dd"),
              (std::vector<std::string>{"12-25", "12-26", "12-27"}));
    EXPECT_EQ(TimeUtil::GetTournamentDate(At(2026, 12, 27), "MM-dd"),
              (std::vector<std::string>{"12-25", "12-26", "12-27"}));
    // The list runs from Monday up to the given day, so Wednesday gives three entries and a Monday
    // only itself.
    EXPECT_EQ(TimeUtil::GetWeekDate(At(2026, 12, 23, 18), "dd"),
              (std::vector<std::string>{"21", "22", "23"}));
    EXPECT_EQ(TimeUtil::GetWeekDate(At(2026, 12, 21), "dd"), (std::vector<std::string>{"21"}));

    // An offset of 1 means the month of the date itself and -1 the month before it; 0 names no
    // month and gives an empty list.
    const auto december = TimeUtil::AllDatesInAMonth(At(2026, 12, 25), 1);
    ASSERT_EQ(december.size(), 31u);
    EXPECT_EQ(december.front(), At(2026, 12, 1));
    EXPECT_EQ(december.back(), At(2026, 12, 31));
    const auto back = TimeUtil::AllDatesInAMonth(At(2026, 3, 9), -1);
    ASSERT_EQ(back.size(), 28u);
    EXPECT_EQ(back.front(), At(2026, 2, 1));
    EXPECT_TRUE(TimeUtil::AllDatesInAMonth(At(2026, 3, 9), 0).empty());
}
