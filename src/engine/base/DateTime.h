#pragma once
// A UTC moment counted in 100-nanosecond ticks since 0001-01-01T00:00:00Z, the range and
// resolution of the date-times the game keeps (years 1 to 9999).
//
// Its stored text form is ISO 8601 in UTC with all seven fraction digits,
// "2026-12-23T04:43:46.1234567Z", and Parse reads that back to the same tick.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

class DateTime {
public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999; // 9999-12-31T23:59:59.9999999Z
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    // 0001-01-01T00:00:00Z
    constexpr DateTime() = default;

    // Ticks outside [0, kMaxTicks] are clamped to the nearest end of the range.
    static constexpr DateTime FromTicks(std::int64_t ticks) {
        return DateTime(ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks));
    }
    // Clamped like FromTicks.
    static DateTime FromUnixSeconds(std::int64_t seconds);
    static constexpr DateTime UnixEpoch() { return DateTime(kUnixEpochTicks); }
    static DateTime UtcNow();
    // nullopt when the fields name no moment (month 13, 30 February, hour 24, year 0 ...).
    static std::optional<DateTime> FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int tickOfSecond = 0);

    constexpr std::int64_t Ticks() const { return m_ticks; }
    // Whole seconds since 1970-01-01, rounded toward the past.
    std::int64_t ToUnixSeconds() const;

    // The 64-bit form with the kind of time in bits 62 and 63 (01 = UTC), as the first-launch
    // record keeps it.
    std::int64_t ToBinary() const;
    // Reads that form back; a local-time mark is taken as the UTC moment it was saved from.
    // nullopt when the ticks are out of range.
    static std::optional<DateTime> FromBinary(std::int64_t binary);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int TickOfSecond() const { return static_cast<int>(m_ticks % kTicksPerSecond); }
    // Midnight of the same day.
    DateTime Date() const { return DateTime(m_ticks - m_ticks % kTicksPerDay); }

    // Clamped like FromTicks.
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime AddSeconds(std::int64_t seconds) const;

    // "yyyy-MM-ddTHH:mm:ss.fffffffZ"
    std::string ToText() const;
    // Reads "yyyy-MM-ddTHH:mm:ss", an optional fraction of 1 to 7 digits, and "Z" or an offset
    // "+HH:MM" / "-HH:MM". Anything else, or a moment outside the range, answers nullopt.
    static std::optional<DateTime> Parse(std::string_view text);

    friend constexpr bool operator==(DateTime a, DateTime b) { return a.m_ticks == b.m_ticks; }
    friend constexpr bool operator!=(DateTime a, DateTime b) { return a.m_ticks != b.m_ticks; }
    friend constexpr bool operator<(DateTime a, DateTime b) { return a.m_ticks < b.m_ticks; }
    friend constexpr bool operator<=(DateTime a, DateTime b) { return a.m_ticks <= b.m_ticks; }
    friend constexpr bool operator>(DateTime a, DateTime b) { return a.m_ticks > b.m_ticks; }
    friend constexpr bool operator>=(DateTime a, DateTime b) { return a.m_ticks >= b.m_ticks; }

private:
    explicit constexpr DateTime(std::int64_t ticks) : m_ticks(ticks) {}

    struct Civil {
        int Year, Month, Day;
    };
    Civil CivilDate() const;

    std::int64_t m_ticks = 0;
};

} // namespace pv
