#pragma once
// Clock and calendar helpers. The game itself reads GetCurrTime (the wheel cooldown and the daily
// stamp), SecondsToString (the wheel countdown) and UtcSameDay (whether today's gift is taken).
//
// A DateTime here is a calendar reading: "UTC now" readings are UTC, GetDateTime gives the device's
// local wall clock, and a date parsed from text is taken as it stands (no zone applied). Formats are
// the usual custom date patterns: yyyy yy MM M dd d HH H hh h mm m ss s f..fffffff tt, text in
// single quotes and \x are copied as they are, other characters too.
//
//     TimeUtil::SecondsToString(125);                    // "02:05"
//     TimeUtil::UtcSameDay(PlayerPrefsUtil::GetLong(...)) // taken today?

#include "engine/base/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv {

// Sunday = 0 .. Saturday = 6.
enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class TimeUtil {
public:
    // --- used by the game ---
    // The wall clock every reading here starts from: the system's UTC time, moved forward by the
    // clock offset.
    static DateTime UtcNow();
    // QA of timed rewards moves the game's wall clock forward (or back) by whole seconds; the
    // offsets add up and last until reset. Only the QA driver sets one.
    static void AddClockOffset(std::int64_t seconds);
    static std::int64_t ClockOffset();
    static void ResetClockOffset();
    // Unix seconds now (UTC, truncated).
    static std::int64_t GetCurrTime();
    // "hh:mm:ss" from an hour on, else "mm:ss"; "00:00" for 0 and below.
    static std::string SecondsToString(int Seconds);
    // The local wall clock (device time zone) at the given Unix second.
    static DateTime GetDateTime(std::int64_t timestampSec);
    // Whether the stamp's local date is today's UTC date or later. The stamp is read in the device's
    // zone and "today" in UTC, so east or west of UTC the two day boundaries are the zone offset apart.
    static bool UtcSameDay(std::int64_t time);

    // --- the rest of the calendar kit ---
    static std::string GetDate();                        // UTC now, "yyyy-MM-dd"
    static std::string GetTime(std::string_view format); // UTC now in `format`
    static std::string GetDateTimeOfDay(int days);       // UTC now + days, "yyyy-MM-dd HH:mm:ss"
    static std::string GetDateTimeOfMinutes(int minutes);
    // The parsed date as "yyyy-MM-dd", "1900-01-01" giving way to `replacement`; `replacement` for
    // an empty or unreadable text.
    static std::string GetDate(std::string_view text, std::string_view replacement);
    // 20261225 -> "2026-12-25" (or "2026年12月25日"); any other number as its digits.
    static std::string FormatDate(std::int64_t date, bool chnType = false);
    // "0000-0-0 0:00:00" as it is; else the parsed date-time in `format`, "N/A" when unreadable.
    static std::string GetStandardDateTime(std::string_view text, std::string_view format);
    // "H:mm" or "H:mm:ss" on a 24-hour clock.
    static bool IsTime(std::string_view text);

    // Years 2 to 9998 only; outside them false, -1 and the largest date-time.
    static bool YearIsLeap(int year);
    static int YearOfTotalDay(int year);
    static DateTime YearOfFirstDay(int year);
    static DateTime YearOfLastDay(int year);
    // Days of the current UTC month or of the given one (-1 for a bad year or month).
    static int MonthOfTotalDay();
    static int MonthOfTotalDay(int year, int month);
    // First or last day at midnight; the largest date-time for a bad year or month.
    static DateTime MonthOfFirstDay();
    static DateTime MonthOfFirstDay(int year, int month);
    static DateTime MonthOfLastDay();
    static DateTime MonthOfLastDay(int year, int month);
    // Whole weeks from `begin` to `end`, plus one when `weekday` falls on one of the days left over.
    static int WeekOfTotalWeeks(DateTime begin, DateTime end, DayOfWeek weekday);
    // 1 to 4; -1 for a bad month.
    static int QuarterOfCurrent();
    static int QuarterOfCurrent(int month);
    // The quarter's first day at midnight and one millisecond before the next one; for a bad quarter
    // or year the smallest and the largest date-times.
    static std::pair<DateTime, DateTime> QuarterOfDate();
    static std::pair<DateTime, DateTime> QuarterOfDate(DateTime date);
    static std::pair<DateTime, DateTime> QuarterOfDate(int year, int quarter);

    // Whole seconds from 1970-01-01 to the date-time.
    static std::int64_t GetCurrTime(DateTime time);
    // Whether two Unix seconds fall on the same calendar day at UTC+8.
    static bool IsMoreThanOneDay(std::int64_t t1, std::int64_t t2);
    // Whole days between the calendar dates (end minus start); texts that do not parse count as 0.
    static int DateDiff(DateTime start, DateTime end);
    static int DateDiff(std::string_view start, std::string_view end);
    // Friday, Saturday and Sunday of the date's week (weeks begin on Monday), in `format`.
    static std::vector<std::string> GetTournamentDate(DateTime date, std::string_view format);
    // Monday of the date's week up to the date itself, in `format`.
    static std::vector<std::string> GetWeekDate(DateTime date, std::string_view format);
    // Every day from the first of the date's month up to, not including, the first of the month
    // `months` away (before it for a negative count, in calendar order).
    static std::vector<DateTime> AllDatesInAMonth(DateTime date, int months);

    // --- shared by the helpers above and Util ---
    static DayOfWeek GetDayOfWeek(DateTime date);
    // "2026-12-25", "2026/12/25", "2026-12-25 08:30[:15[.123]]" or the ISO form with "T" and a zone
    // (a zone gives the UTC moment). nullopt for anything else.
    static std::optional<DateTime> Parse(std::string_view text);
    static std::string Format(DateTime time, std::string_view format);
    // The largest date-time, 9999-12-31 23:59:59.9999999.
    static DateTime MaxValue() { return DateTime::FromTicks(DateTime::kMaxTicks); }
    static DateTime MinValue() { return DateTime(); }
};

} // namespace pv
