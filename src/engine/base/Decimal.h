#pragma once
// Exact base-10 numbers for cash amounts. A value is a 96-bit unsigned coefficient, a sign and a
// scale of 0..28 decimal places: value = coefficient / 10^scale. The scale is part of the value's
// identity for printing ("1.50" stays "1.50") but not for comparing (1.0 == 1.00).
//
// Arithmetic keeps every digit while the result fits. When it does not, digits are dropped from the
// right, rounding half to even once on everything dropped; only a result that does not fit even as a
// whole number is an overflow. The checked functions (Add, Subtract, Multiply) answer nullopt on
// overflow; the operators saturate at the largest magnitude and log an error, so a balance can
// never wrap around or turn into garbage.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

// How a value exactly halfway between two results is rounded.
enum class MidpointRounding {
    ToEven,       // 2.5 -> 2, 3.5 -> 4 (banker's rounding, the default)
    AwayFromZero, // 2.5 -> 3, -2.5 -> -3
};

class Decimal {
public:
    static constexpr int kMaxScale = 28;

    // Zero with scale 0.
    constexpr Decimal() = default;

    // Text with "." as the decimal separator, an optional leading "+" or "-", and blanks around it
    // (space, tab, line breaks). No thousands separators, no exponent. Trailing zeros set the scale
    // ("1.50" has scale 2). More than 28 fraction digits round half to even to 28 places, and a
    // number whose digits do not fit 96 bits keeps fewer fraction digits; nullopt for anything
    // malformed or too large. Never logs: the caller knows what the text was for.
    static std::optional<Decimal> Parse(std::string_view text);

    static Decimal FromInt(std::int64_t value);
    // Keeps the 7 significant digits a float really holds (0.1f -> 0.1, 1.23456789f -> 1.234568),
    // without trailing zeros. NaN becomes 0 and a magnitude beyond the range saturates; both log.
    static Decimal FromFloat(float value);

    // 79228162514264337593543950335 and its negative.
    static Decimal MaxValue();
    static Decimal MinValue();

    // Result scale is the larger of the two scales, reduced only when the exact result needs more
    // than 96 bits. nullopt when it does not fit at scale 0 either.
    static std::optional<Decimal> Add(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> Subtract(const Decimal& a, const Decimal& b);
    // Result scale is the sum of the scales, capped at 28 and reduced further while too large.
    static std::optional<Decimal> Multiply(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> Multiply(const Decimal& a, std::int64_t b);

    // The digits with exactly Scale() fraction digits; "-" only for a nonzero negative value.
    std::string ToString() const;
    // Nearest double, give or take one unit in the last place; for display and analytics only.
    double ToDouble() const;

    int Scale() const { return m_scale; }
    bool IsZero() const { return m_lo == 0 && m_hi == 0; }
    // -1, 0 or 1 by value (a negative zero answers 0).
    int Sign() const { return IsZero() ? 0 : (m_negative ? -1 : 1); }

    // Rounds to `places` fraction digits (0..28); the result has exactly that scale unless the value
    // already had fewer digits, which it keeps. A negative `places` logs and rounds to 0 places.
    Decimal Round(int places, MidpointRounding mode = MidpointRounding::ToEven) const;

    Decimal operator-() const;

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, std::int64_t b);
    friend Decimal operator*(std::int64_t a, const Decimal& b) { return b * a; }
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    Decimal& operator*=(std::int64_t other) { return *this = *this * other; }

    // By value: 1.0 == 1.00 and -0 == 0, which is why the ordering is weak.
    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::weak_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    constexpr Decimal(std::uint64_t lo, std::uint32_t hi, int scale, bool negative)
        : m_lo(lo), m_hi(hi), m_scale(static_cast<std::uint8_t>(scale)), m_negative(negative) {}

    friend struct DecimalAccess;

    std::uint64_t m_lo = 0; // coefficient bits 0..63
    std::uint32_t m_hi = 0; // coefficient bits 64..95
    std::uint8_t m_scale = 0;
    bool m_negative = false;
};

// Prints ToString(), so test failures and streams show the amount.
std::ostream& operator<<(std::ostream& out, const Decimal& value);

} // namespace pv
