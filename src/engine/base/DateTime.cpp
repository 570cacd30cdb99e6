/*
 * Converts a tick count to and from calendar fields, Unix seconds, a marked 64-bit form and text.
 * The private constructor checks nothing, so code here brings ticks into 0..kMaxTicks before
 * calling it, and the readers rely on that range. Arithmetic and Unix seconds clamp at the ends,
 * while FromCivil, FromBinary and Parse answer nullopt. Parse reads fields with the digit helpers,
 * lets FromCivil judge them, then removes the zone offset; ToText goes the other way through
 * CivilDate.
 */
#include "engine/base/DateTime.h"

#include <fmt/format.h>

#include <chrono>
#include <limits>

namespace pv {
namespace {

// Days from 0001-01-01 in the proleptic Gregorian calendar (H. Hinnant's civil-day algorithm,
// shifted from 1970 to year 1). The caller checks the fields first.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Years start in March here, so January and February count with the year before.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = y / 400; // y >= 0 here, so no rounding toward the past is needed
    const std::int64_t yearOfEra = y - era * 400;
    // March is month 0, and (153 * m + 2) / 5 gives the days before month m: 0, 31, 61 and so on.
    // For 0001-01-01, m is 10, which gives 306, and the final subtraction of 306 makes it day 0.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 306 days from 0000-03-01 (the start of era 0) to 0001-01-01.
    return era * 146097 + dayOfEra - 306;
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1..12, since it indexes the table.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

std::int64_t Clamped(std::int64_t ticks) {
    return ticks < 0 ? 0 : (ticks > DateTime::kMaxTicks ? DateTime::kMaxTicks : ticks);
}

// Reads exactly `count` ASCII digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
    // On failure `pos` stays put, though `value` may already be overwritten.
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

// A mismatch leaves `pos` alone, so Parse can also use this to probe for an optional character.
bool ReadChar(std::string_view text, std::size_t& pos, char expected) {
    if (pos >= text.size() || text[pos] != expected) return false;
    ++pos;
    return true;
}

} // namespace

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
    constexpr std::int64_t minSeconds = -kUnixEpochTicks / kTicksPerSecond;
    constexpr std::int64_t maxSeconds = (kMaxTicks - kUnixEpochTicks) / kTicksPerSecond;
    // Testing against the limits before multiplying keeps a huge `seconds` from overflowing.
    if (seconds < minSeconds) return DateTime(0);
    if (seconds > maxSeconds) return DateTime(kMaxTicks);
    return DateTime(kUnixEpochTicks + seconds * kTicksPerSecond);
}

DateTime DateTime::UtcNow() {
    using Tick = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
    // The floor drops any part of a tick toward the past, whatever resolution the clock has.
    const auto sinceEpoch = std::chrono::floor<Tick>(std::chrono::system_clock::now().time_since_epoch());
    return FromTicks(kUnixEpochTicks + sinceEpoch.count());
}

std::optional<DateTime> DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                                            int tickOfSecond) {
    // The month test must come before DaysInMonth, which short-circuiting guarantees.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    // Second 60 is refused, so a leap second has no representation.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || tickOfSecond < 0 ||
        tickOfSecond >= kTicksPerSecond)
        return std::nullopt;
    const std::int64_t seconds =
        DaysFromCivil(year, month, day) * 86'400 + hour * 3600 + minute * 60 + second;
    return DateTime(seconds * kTicksPerSecond + tickOfSecond);
}

std::int64_t DateTime::ToUnixSeconds() const {
    const std::int64_t ticks = m_ticks - kUnixEpochTicks;
    const std::int64_t seconds = ticks / kTicksPerSecond;
    // Division truncates toward zero, so a moment before 1970 with a partial second needs one
    // less: -1 tick divides to 0 and answers -1.
    return ticks % kTicksPerSecond < 0 ? seconds - 1 : seconds;
}

namespace {
constexpr std::uint64_t kUtcMark = std::uint64_t{1} << 62;
constexpr std::uint64_t kLocalMark = std::uint64_t{1} << 63;
constexpr std::uint64_t kTicksMask = kUtcMark - 1;
// A local time saved just after year 1 in a zone east of UTC wraps below zero by this much.
constexpr std::int64_t kTicksCeiling = std::int64_t{1} << 62;
} // namespace

std::int64_t DateTime::ToBinary() const {
    // kMaxTicks is below 2^62, so the mark never overlaps the ticks.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(m_ticks) | kUtcMark);
}

std::optional<DateTime> DateTime::FromBinary(std::int64_t binary) {
    const auto bits = static_cast<std::uint64_t>(binary);
    // The mask strips both kind bits, so a value without any mark is read as well.
    auto ticks = static_cast<std::int64_t>(bits & kTicksMask);
    if ((bits & kLocalMark) != 0 && ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    // 62 bits can hold more than kMaxTicks, so the range still has to be checked.
    if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
    return DateTime(ticks);
}

DateTime::Civil DateTime::CivilDate() const {
    // Hinnant's inverse, counted from 0000-03-01 so that leap days fall at the end of a year.
    const std::int64_t days = m_ticks / kTicksPerDay + 306;
    const std::int64_t era = days / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // The corrections take out leap days so that 365 divides evenly. On the last day of an era,
    // 146096, this gives (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be
    // 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula in DaysFromCivil, with March as 0. Tick 0 has dayOfYear 306, so mp
    // is 10, the day 1, the month 1 and the year 0 + 1.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return Civil{year, month, day};
}

int DateTime::Year() const {
    return CivilDate().Year;
}
int DateTime::Month() const {
    return CivilDate().Month;
}
int DateTime::Day() const {
    return CivilDate().Day;
}
int DateTime::Hour() const {
    return static_cast<int>(m_ticks % kTicksPerDay / (3600 * kTicksPerSecond));
}
int DateTime::Minute() const {
    return static_cast<int>(m_ticks % (3600 * kTicksPerSecond) / (60 * kTicksPerSecond));
}
int DateTime::Second() const {
    return static_cast<int>(m_ticks % (60 * kTicksPerSecond) / kTicksPerSecond);
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Both operands lie within a few times 2^61, so only an extreme `ticks` can overflow.
    if (ticks > 0 && m_ticks > std::numeric_limits<std::int64_t>::max() - ticks) return DateTime(kMaxTicks);
    if (ticks < 0 && m_ticks < std::numeric_limits<std::int64_t>::min() - ticks) return DateTime(0);
    // The sum fits in 64 bits by now but may still lie outside the calendar range.
    return DateTime(Clamped(m_ticks + ticks));
}

DateTime DateTime::AddSeconds(std::int64_t seconds) const {
    // A shift this long passes either end from any starting moment, so answering early matches
    // clamping and keeps the multiplication from overflowing.
    constexpr std::int64_t limit = kMaxTicks / kTicksPerSecond + 1;
    if (seconds > limit) return DateTime(kMaxTicks);
    if (seconds < -limit) return DateTime(0);
    return AddTicks(seconds * kTicksPerSecond);
}

std::string DateTime::ToText() const {
    // Taken once, because Year(), Month() and Day() would each repeat the whole conversion.
    const Civil date = CivilDate();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}Z", date.Year, date.Month, date.Day, Hour(),
                       Minute(), Second(), TickOfSecond());
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Widths are fixed and `pos` advances from left to right, so "2026-1-05" fails at the month.
    if (!ReadDigits(text, pos, 4, year) || !ReadChar(text, pos, '-') || !ReadDigits(text, pos, 2, month) ||
        !ReadChar(text, pos, '-') || !ReadDigits(text, pos, 2, day) || !ReadChar(text, pos, 'T') ||
        !ReadDigits(text, pos, 2, hour) || !ReadChar(text, pos, ':') || !ReadDigits(text, pos, 2, minute) ||
        !ReadChar(text, pos, ':') || !ReadDigits(text, pos, 2, second))
        return std::nullopt;
    int fraction = 0;
    if (ReadChar(text, pos, '.')) {
        std::size_t digits = 0;
        int digit = 0;
        // An eighth digit stays unread and then fails the zone test below.
        while (digits < 7 && ReadDigits(text, pos, 1, digit)) {
            fraction = fraction * 10 + digit;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        // Pads to seven digits so the fraction counts ticks: ".12" becomes 1,200,000.
        for (std::size_t i = digits; i < 7; ++i)
            fraction *= 10;
    }
    std::int64_t offsetTicks = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const bool east = text[pos++] == '+';
        int offsetHours = 0, offsetMinutes = 0;
        if (!ReadDigits(text, pos, 2, offsetHours) || !ReadChar(text, pos, ':') ||
            !ReadDigits(text, pos, 2, offsetMinutes) || offsetHours > 14 || offsetMinutes > 59)
            return std::nullopt;
        // East is positive: 00:30 at +02:00 is 22:30 UTC on the day before.
        offsetTicks = (offsetHours * 3600 + offsetMinutes * 60) * kTicksPerSecond * (east ? 1 : -1);
    } else if (!ReadChar(text, pos, 'Z')) {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    // ReadDigits only proves that the fields are digits; month 13 or hour 24 is refused here.
    const std::optional<DateTime> local = FromCivil(year, month, day, hour, minute, second, fraction);
    if (!local) return std::nullopt;
    // The written time is `offset` ahead of UTC.
    const std::int64_t utc = local->m_ticks - offsetTicks;
    // The offset can push a valid local time out of range: 0001-01-01T00:00:00+01:00 falls an hour
    // before tick 0.
    if (utc < 0 || utc > kMaxTicks) return std::nullopt;
    return DateTime(utc);
}

} // namespace pv
