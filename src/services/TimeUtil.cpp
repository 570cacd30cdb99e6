/*
 * Supplies the game's clock and the calendar arithmetic, parsing and formatting built on it.
 * Readings of the current time go through UtcNow, which adds the shared clock offset. Day, week
 * and month calculations reduce a DateTime to whole days or to its civil fields and rebuild
 * midnights from them. Parse and Format are the text ends that the string helpers share. Bad input
 * is answered with a marker value, such as -1, MaxValue, an empty list or a replacement text, so
 * callers have to check for it.
 */
#include "services/TimeUtil.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <regex>

namespace pv {
namespace {

constexpr std::int64_t kTicksPerMs = DateTime::kTicksPerSecond / 1000;

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `month` indexes the table directly, so it must be 1 to 12; MonthOfTotalDay checks that before
// calling.
int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The margin at the upper end lets QuarterOfDate build the first of January of the following year.
bool GoodYear(int year) {
    return year >= 2 && year <= 9998;
}

// A date that FromCivil refuses becomes MaxValue, the same marker the year and month functions
// return for bad arguments.
DateTime Midnight(int year, int month, int day) {
    return DateTime::FromCivil(year, month, day).value_or(TimeUtil::MaxValue());
}

DateTime AddDays(DateTime t, std::int64_t days) {
    return t.AddTicks(days * DateTime::kTicksPerDay);
}

// Whole days since 0001-01-01, which is day 0. The time of day drops out, so differences count
// midnights crossed and not spans of 24 hours.
std::int64_t DayNumber(DateTime t) {
    return t.Ticks() / DateTime::kTicksPerDay;
}

// Reads up to `maxDigits` digits at `pos`; nullopt when there are none.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t maxDigits) {
    std::size_t start = pos;
    int value = 0;
    // Stopping at `maxDigits` also keeps the value within int, since the callers ask for at most
    // seven digits. `pos` is left on the first character not taken.
    while (pos < text.size() && pos - start < maxDigits &&
           std::isdigit(static_cast<unsigned char>(text[pos])))
        value = value * 10 + (text[pos++] - '0');
    if (pos == start) return std::nullopt;
    return value;
}

// The offset of the device's zone from UTC at that Unix second, in seconds.
std::int64_t LocalOffsetSeconds(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // When the system cannot convert the second, the offset is 0 and the time is shown as UTC.
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

} // namespace

namespace {
// Main thread only, like every reading of the clock in the game.
std::int64_t g_clockOffset = 0;
} // namespace

// The date strings, the month and quarter calls without arguments and the Unix time all read the
// clock here, so a shifted offset reaches them together.
DateTime TimeUtil::UtcNow() {
    const DateTime now = DateTime::UtcNow();
    return g_clockOffset == 0 ? now : now.AddSeconds(g_clockOffset);
}

void TimeUtil::AddClockOffset(std::int64_t seconds) {
    // Offsets add up: two calls with 60 leave the clock 120 seconds ahead until ResetClockOffset.
    g_clockOffset += seconds;
}

std::int64_t TimeUtil::ClockOffset() {
    return g_clockOffset;
}

void TimeUtil::ResetClockOffset() {
    g_clockOffset = 0;
}

std::int64_t TimeUtil::GetCurrTime() {
    return UtcNow().ToUnixSeconds();
}

std::string TimeUtil::SecondsToString(int Seconds) {
    const int h = Seconds / 3600;
    const int r = Seconds % 3600;
    const int m = r / 60;
    const int s = r % 60;
    // Hours are not wrapped into days: 3725 gives "01:02:05" and 360000 gives "100:00:00". Below
    // an hour only minutes and seconds appear.
    if (Seconds >= 3600) return fmt::format("{:02}:{:02}:{:02}", h, m, s);
    // Zero and negative counts end up here and read "00:00".
    if (r < 60) return s <= 0 ? "00:00" : fmt::format("00:{:02}", s);
    return fmt::format("{:02}:{:02}", m, s);
}

DateTime TimeUtil::GetDateTime(std::int64_t timestampSec) {
    // The result carries the device's local wall-clock fields, with the zone offset taken at that
    // very second so that daylight saving is followed.
    return DateTime::FromUnixSeconds(timestampSec).AddSeconds(LocalOffsetSeconds(timestampSec));
}

bool TimeUtil::UtcSameDay(std::int64_t time) {
    const DateTime stamp = GetDateTime(time);
    const DateTime now = UtcNow();
    if (stamp.Year() != now.Year()) return stamp.Year() > now.Year();
    if (stamp.Month() != now.Month()) return stamp.Month() > now.Month();
    return stamp.Day() >= now.Day();
}

std::string TimeUtil::GetDate() {
    return Format(UtcNow(), "yyyy-MM-dd");
}

std::string TimeUtil::GetTime(std::string_view format) {
    return Format(UtcNow(), format);
}

std::string TimeUtil::GetDateTimeOfDay(int days) {
    return Format(AddDays(UtcNow(), days), "yyyy-MM-dd HH:mm:ss");
}

std::string TimeUtil::GetDateTimeOfMinutes(int minutes) {
    // Widening before the multiplication keeps a large number of minutes from overflowing int.
    return Format(UtcNow().AddSeconds(std::int64_t{minutes} * 60), "yyyy-MM-dd HH:mm:ss");
}

std::string TimeUtil::GetDate(std::string_view text, std::string_view replacement) {
    const auto date = Parse(text);
    if (!date) return std::string(replacement);
    const std::string out = Format(*date, "yyyy-MM-dd");
    // 1900-01-01 is treated as no date and gets the replacement, just like text that does not
    // parse.
    return out == "1900-01-01" ? std::string(replacement) : out;
}

std::string TimeUtil::FormatDate(std::int64_t date, bool chnType) {
    const std::string digits = std::to_string(date);
    // Anything but a positive eight-digit number comes back as its plain digits. 20240305 is cut
    // into "2024", "03" and "05"; the parts are not checked against the calendar.
    if (date <= 0 || digits.size() != 8) return digits;
    const std::string y = digits.substr(0, 4), m = digits.substr(4, 2), d = digits.substr(6, 2);
    return chnType ? y + "年" + m + "月" + d + "日" : y + "-" + m + "-" + d;
}

std::string TimeUtil::GetStandardDateTime(std::string_view text, std::string_view format) {
    // The all-zero date passes through unchanged, whatever `format` asks for, and never reaches
    // the parser.
    if (text == "0000-0-0 0:00:00") return std::string(text);
    const auto parsed = Parse(text);
    return parsed ? Format(*parsed, format) : "N/A";
}

bool TimeUtil::IsTime(std::string_view text) {
    // Compiled once, on the first call. Leading zeros and the seconds are optional, so "7:5"
    // passes while "24:00" does not.
    static const std::regex kTime("^((([0-1]?[0-9])|(2[0-3])):([0-5]?[0-9])(:[0-5]?[0-9])?)$");
    return std::regex_match(text.begin(), text.end(), kTime);
}

bool TimeUtil::YearIsLeap(int year) {
    return GoodYear(year) && IsLeap(year);
}

int TimeUtil::YearOfTotalDay(int year) {
    if (!GoodYear(year)) return -1;
    return IsLeap(year) ? 366 : 365;
}

DateTime TimeUtil::YearOfFirstDay(int year) {
    return GoodYear(year) ? Midnight(year, 1, 1) : MaxValue();
}

DateTime TimeUtil::YearOfLastDay(int year) {
    return GoodYear(year) ? Midnight(year, 12, 31) : MaxValue();
}

int TimeUtil::MonthOfTotalDay() {
    const DateTime now = UtcNow();
    return MonthOfTotalDay(now.Year(), now.Month());
}

int TimeUtil::MonthOfTotalDay(int year, int month) {
    if (!GoodYear(year) || month < 1 || month > 12) return -1;
    return DaysIn(year, month);
}

DateTime TimeUtil::MonthOfFirstDay() {
    const DateTime now = UtcNow();
    return MonthOfFirstDay(now.Year(), now.Month());
}

DateTime TimeUtil::MonthOfFirstDay(int year, int month) {
    if (MonthOfTotalDay(year, month) < 0) return MaxValue();
    return Midnight(year, month, 1);
}

DateTime TimeUtil::MonthOfLastDay() {
    const DateTime now = UtcNow();
    return MonthOfLastDay(now.Year(), now.Month());
}

DateTime TimeUtil::MonthOfLastDay(int year, int month) {
    const int days = MonthOfTotalDay(year, month);
    if (days < 0) return MaxValue();
    return Midnight(year, month, days);
}

// Counts how often `weekday` falls from the day of `begin` up to, but not including, the day of
// `end`. Each full week holds it once, and the remaining days start again on the weekday of
// `begin`. From a Wednesday to ten days later there is one full week plus Wednesday, Thursday and
// Friday: Friday counts 2, Monday 1.
int TimeUtil::WeekOfTotalWeeks(DateTime begin, DateTime end, DayOfWeek weekday) {
    const std::int64_t days = DayNumber(end) - DayNumber(begin);
    int weeks = static_cast<int>(days / 7);
    const std::int64_t left = days % 7;
    const int first = static_cast<int>(GetDayOfWeek(begin));
    for (std::int64_t i = 0; i < left; ++i) {
        if ((first + i) % 7 == static_cast<int>(weekday)) {
            ++weeks;
            break;
        }
    }
    return weeks;
}

int TimeUtil::QuarterOfCurrent() {
    return QuarterOfCurrent(UtcNow().Month());
}

int TimeUtil::QuarterOfCurrent(int month) {
    if (month < 1 || month > 12) return -1;
    // Integer division groups the months in threes: May gives 4 / 3 + 1 = 2.
    return (month - 1) / 3 + 1;
}

std::pair<DateTime, DateTime> TimeUtil::QuarterOfDate() {
    return QuarterOfDate(UtcNow());
}

std::pair<DateTime, DateTime> TimeUtil::QuarterOfDate(DateTime date) {
    return QuarterOfDate(date.Year(), QuarterOfCurrent(date.Month()));
}

std::pair<DateTime, DateTime> TimeUtil::QuarterOfDate(int year, int quarter) {
    // Bad arguments give the widest possible range, so a test for lying inside it would accept any
    // date.
    if (!GoodYear(year) || quarter < 1 || quarter > 4) return {MinValue(), MaxValue()};
    const DateTime first = Midnight(year, (quarter - 1) * 3 + 1, 1);
    const DateTime next = quarter == 4 ? Midnight(year + 1, 1, 1) : Midnight(year, quarter * 3 + 1, 1);
    // The range ends one millisecond before the next quarter begins: quarter 2 runs from 1 April
    // 00:00 to 30 June 23:59:59.999.
    return {first, next.AddTicks(-kTicksPerMs)};
}

std::int64_t TimeUtil::GetCurrTime(DateTime time) {
    return time.ToUnixSeconds();
}

bool TimeUtil::IsMoreThanOneDay(std::int64_t t1, std::int64_t t2) {
    // True when both stamps fall on the same day, with days turning at 16:00 UTC because of the
    // added 28800 seconds. 57599 and 57600 land on days 0 and 1, which gives false.
    return (t1 + 28800) / 86400 == (t2 + 28800) / 86400;
}

int TimeUtil::DateDiff(DateTime start, DateTime end) {
    // Calendar days, not elapsed hours: 23:59 to 00:01 the next morning is 1. The result is
    // negative when `end` is on an earlier day.
    return static_cast<int>(DayNumber(end) - DayNumber(start));
}

int TimeUtil::DateDiff(std::string_view start, std::string_view end) {
    const auto a = Parse(start);
    const auto b = Parse(end);
    // Text that does not parse gives 0, which a caller cannot tell from two times on the same day.
    if (!a || !b) return 0;
    return DateDiff(*a, *b);
}

namespace {
// Monday of the date's week, at midnight.
DateTime WeekMonday(DateTime date) {
    const int dow = static_cast<int>(TimeUtil::GetDayOfWeek(date));
    // Sunday is 0 in DayOfWeek but closes the week here: (0 + 6) % 7 steps back six days, while
    // Monday's (1 + 6) % 7 stays put.
    return AddDays(date.Date(), -((dow + 6) % 7));
}
} // namespace

std::vector<std::string> TimeUtil::GetTournamentDate(DateTime date, std::string_view format) {
    const DateTime monday = WeekMonday(date);
    // Friday, Saturday and Sunday of the week that holds `date`, even when they are already past.
    return {Format(AddDays(monday, 4), format), Format(AddDays(monday, 5), format),
            Format(AddDays(monday, 6), format)};
}

std::vector<std::string> TimeUtil::GetWeekDate(DateTime date, std::string_view format) {
    std::vector<std::string> days;
    // Runs from Monday through the date itself, so a Wednesday gives three entries and a Sunday
    // seven. Comparing with Date() leaves the time of day out.
    for (DateTime d = WeekMonday(date); d <= date.Date(); d = AddDays(d, 1))
        days.push_back(Format(d, format));
    return days;
}

std::vector<DateTime> TimeUtil::AllDatesInAMonth(DateTime date, int months) {
    const DateTime first = Midnight(date.Year(), date.Month(), 1);
    // Counting in months carries over year ends: November 2024 plus 3 is 24301, which splits into
    // year 2025 and month 2.
    const int index = date.Year() * 12 + (date.Month() - 1) + months;
    const int year = index / 12, month = index % 12 + 1;
    if (year < 1 || year > 9999) return {};
    DateTime other = Midnight(year, month, 1);
    DateTime from = first, to = other;
    // A negative `months` lists the months before the date's own. The later bound is left out, so
    // -1 gives just the previous month and 0 gives an empty list.
    if (to < from) std::swap(from, to);
    std::vector<DateTime> days;
    for (DateTime d = from; d < to; d = AddDays(d, 1))
        days.push_back(d);
    return days;
}

DayOfWeek TimeUtil::GetDayOfWeek(DateTime date) {
    // 0001-01-01 was a Monday.
    return static_cast<DayOfWeek>((DayNumber(date) + 1) % 7);
}

// Reads a four-digit year, then month and day behind the same separator, '-' or '/', then
// optionally a space and a time. Hour and minute go together, while seconds and a fraction may be
// missing. Text with a 'T' goes to DateTime::Parse instead. Only the shape is checked here;
// whether the fields make a real date is left to FromCivil.
std::optional<DateTime> TimeUtil::Parse(std::string_view text) {
    if (text.find('T') != std::string_view::npos) return DateTime::Parse(text);
    std::size_t pos = 0;
    const auto year = Digits(text, pos, 4);
    if (!year || pos != 4 || pos >= text.size() || (text[pos] != '-' && text[pos] != '/'))
        return std::nullopt;
    const char separator = text[pos++];
    const auto month = Digits(text, pos, 2);
    if (!month || pos >= text.size() || text[pos++] != separator) return std::nullopt;
    const auto day = Digits(text, pos, 2);
    if (!day) return std::nullopt;
    int hour = 0, minute = 0, second = 0, fraction = 0;
    if (pos < text.size()) {
        if (text[pos++] != ' ') return std::nullopt;
        const auto h = Digits(text, pos, 2);
        if (!h || pos >= text.size() || text[pos++] != ':') return std::nullopt;
        const auto m = Digits(text, pos, 2);
        if (!m) return std::nullopt;
        hour = *h;
        minute = *m;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            const auto s = Digits(text, pos, 2);
            if (!s) return std::nullopt;
            second = *s;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                const std::size_t start = pos;
                const auto f = Digits(text, pos, 7);
                if (!f) return std::nullopt;
                fraction = *f;
                // The fraction is scaled to seven digits, the unit FromCivil takes: ".25" reads as
                // 25 and becomes 2500000.
                for (std::size_t n = pos - start; n < 7; ++n)
                    fraction *= 10;
            }
        }
        // Leftover characters refuse the whole text rather than being ignored.
        if (pos != text.size()) return std::nullopt;
    }
    return DateTime::FromCivil(*year, *month, *day, hour, minute, second, fraction);
}

// Walks the pattern in runs of one repeated character; the length of a run sets the width of its
// field. Quoted text and a character behind a backslash are copied literally, and so are
// characters with no meaning of their own. Month and day runs longer than two still give two
// digits, never names.
std::string TimeUtil::Format(DateTime time, std::string_view format) {
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = format.find(c, i + 1);
            // Without a closing quote the rest of the pattern is literal; `i` then passes the end
            // and the loop stops.
            const std::size_t end = close == std::string_view::npos ? format.size() : close;
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '\\' && i + 1 < format.size()) {
            out += format[i + 1];
            i += 2;
            continue;
        }
        std::size_t n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        const auto pad = [&](int value, std::size_t width) { out += fmt::format("{:0{}}", value, width); };
        switch (c) {
        case 'y':
            // One or two letters print the year within its century: 2005 gives "5" for "y" and
            // "05" for "yy". Longer runs print the full year, padded to the run's length.
            if (n <= 2)
                pad(time.Year() % 100, n);
            else
                pad(time.Year(), n);
            break;
        case 'M':
            pad(time.Month(), std::min<std::size_t>(n, 2));
            break;
        case 'd':
            pad(time.Day(), std::min<std::size_t>(n, 2));
            break;
        case 'H':
            pad(time.Hour(), std::min<std::size_t>(n, 2));
            break;
        case 'h':
            // On the twelve-hour clock both midnight and noon read 12, and 13 reads 1.
            pad(time.Hour() % 12 == 0 ? 12 : time.Hour() % 12, std::min<std::size_t>(n, 2));
            break;
        case 'm':
            pad(time.Minute(), std::min<std::size_t>(n, 2));
            break;
        case 's':
            pad(time.Second(), std::min<std::size_t>(n, 2));
            break;
        case 'f': {
            const std::size_t digits = std::min<std::size_t>(n, 7);
            // Padding to seven digits first keeps the leading zeros; the cut then truncates
            // without rounding, so 9876543 ticks with "fff" give "987".
            out += fmt::format("{:07}", time.TickOfSecond()).substr(0, digits);
            break;
        }
        case 't':
            // A single "t" prints just the first letter, "A" or "P".
            out += std::string(time.Hour() < 12 ? "AM" : "PM").substr(0, std::min<std::size_t>(n, 2));
            break;
        default:
            out.append(n, c);
            break;
        }
        i += n;
    }
    return out;
}

} // namespace pv
