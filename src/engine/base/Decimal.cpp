#include "engine/base/Decimal.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>

namespace pv {
namespace {

__extension__ typedef unsigned __int128 u128;

constexpr Logger kLog{"Decimal"};

constexpr u128 kMaxCoefficient = (u128{1} << 96) - 1;

constexpr u128 Pow10(int n) {
    u128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

constexpr int kMaxPow10U64 = 19; // 10^19 is the largest power of ten in 64 bits
constexpr auto kPow10U64 = [] {
    std::array<std::uint64_t, kMaxPow10U64 + 1> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

constexpr double kPow10Double[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
                                   1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28};

// A 256-bit unsigned integer, wide enough for every intermediate result: a 96-bit coefficient
// aligned by 10^28 needs 190 bits, a product of two coefficients 192.
class Wide {
public:
    Wide() = default;
    explicit Wide(u128 v)
        : m_limb{static_cast<std::uint64_t>(v), static_cast<std::uint64_t>(v >> 64), 0, 0} {}

    bool IsZero() const { return (m_limb[0] | m_limb[1] | m_limb[2] | m_limb[3]) == 0; }
    bool IsOdd() const { return (m_limb[0] & 1) != 0; }
    bool FitsCoefficient() const { return m_limb[3] == 0 && m_limb[2] == 0 && (m_limb[1] >> 32) == 0; }
    u128 Low128() const { return (static_cast<u128>(m_limb[1]) << 64) | m_limb[0]; }

    int BitLength() const {
        for (int i = 3; i >= 0; --i) {
            const std::uint64_t limb = m_limb[static_cast<std::size_t>(i)];
            if (limb != 0) return i * 64 + 64 - __builtin_clzll(limb);
        }
        return 0;
    }

    // Callers keep products below 2^256; a carry out of the top limb would be a logic error.
    void MulSmall(std::uint64_t m) {
        u128 carry = 0;
        for (auto& limb : m_limb) {
            const u128 t = static_cast<u128>(limb) * m + carry;
            limb = static_cast<std::uint64_t>(t);
            carry = t >> 64;
        }
    }

    void MulPow10(int n) {
        while (n > 0) {
            const int step = std::min(n, kMaxPow10U64);
            MulSmall(kPow10U64[step]);
            n -= step;
        }
    }

    // Answers the remainder.
    std::uint64_t DivSmall(std::uint64_t d) {
        u128 rem = 0;
        for (int i = 3; i >= 0; --i) {
            auto& limb = m_limb[static_cast<std::size_t>(i)];
            const u128 cur = (rem << 64) | limb;
            limb = static_cast<std::uint64_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<std::uint64_t>(rem);
    }

    void Add(const Wide& o) {
        unsigned carry = 0;
        for (std::size_t i = 0; i < m_limb.size(); ++i) {
            const u128 t = static_cast<u128>(m_limb[i]) + o.m_limb[i] + carry;
            m_limb[i] = static_cast<std::uint64_t>(t);
            carry = static_cast<unsigned>(t >> 64);
        }
    }

    // Requires *this >= o.
    void Sub(const Wide& o) {
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < m_limb.size(); ++i) {
            const std::uint64_t a = m_limb[i];
            const std::uint64_t b = o.m_limb[i];
            m_limb[i] = a - b - borrow;
            borrow = (a < b || (a == b && borrow != 0)) ? 1 : 0;
        }
    }

    void Increment() {
        for (auto& limb : m_limb)
            if (++limb != 0) return;
    }

    // Adds `o` shifted left by 64 * limbs bits.
    void AddShifted(const Wide& o, std::size_t limbs) {
        Wide shifted;
        for (std::size_t i = limbs; i < m_limb.size(); ++i)
            shifted.m_limb[i] = o.m_limb[i - limbs];
        Add(shifted);
    }

    friend std::strong_ordering Compare(const Wide& a, const Wide& b) {
        for (int i = 3; i >= 0; --i) {
            const auto k = static_cast<std::size_t>(i);
            if (a.m_limb[k] != b.m_limb[k]) return a.m_limb[k] <=> b.m_limb[k];
        }
        return std::strong_ordering::equal;
    }

private:
    std::array<std::uint64_t, 4> m_limb{};
};

// What was dropped from the right of a number, enough to round it once: the first dropped digit
// and whether anything after it was nonzero.
struct Dropped {
    int digit = 0;
    bool sticky = false;
    bool any = false;

    bool RoundsUp(bool odd, MidpointRounding mode) const {
        if (!any || digit < 5) return false;
        if (digit > 5 || sticky) return true;
        return mode == MidpointRounding::AwayFromZero || odd;
    }
};

// Removes the `n` lowest digits (1..19) of `v`, remembering them for rounding.
void DropDigits(Wide& v, int n, Dropped& dropped) {
    const std::uint64_t rem = v.DivSmall(kPow10U64[n]);
    const std::uint64_t lead = kPow10U64[n - 1];
    dropped.sticky = dropped.sticky || dropped.digit != 0 || rem % lead != 0;
    dropped.digit = static_cast<int>(rem / lead);
    dropped.any = true;
}

// Brings an exact result into range: scale at most `maxScale`, coefficient within 96 bits, giving up
// fraction digits one at a time with a single half-to-even rounding of everything given up. False
// when even a whole number does not fit.
bool FitCoefficient(Wide& v, int& scale, int maxScale) {
    for (;;) {
        Dropped dropped;
        if (scale > maxScale) {
            int excess = scale - maxScale;
            while (excess > 0) {
                const int step = std::min(excess, kMaxPow10U64);
                DropDigits(v, step, dropped);
                excess -= step;
            }
            scale = maxScale;
        }
        while (!v.FitsCoefficient() && scale > 0) {
            // Every digit below this many is certainly too much (77/256 < log10 2), so they can go
            // in one division instead of one by one.
            const int surely = ((v.BitLength() - 97) * 77) >> 8;
            const int step = std::clamp(surely, 1, std::min(scale, kMaxPow10U64));
            DropDigits(v, step, dropped);
            scale -= step;
        }
        if (dropped.RoundsUp(v.IsOdd(), MidpointRounding::ToEven)) v.Increment();
        if (v.FitsCoefficient()) return true;
        // Rounding carried to exactly 2^96. If a digit can still go, dropping it (a 6) rounds the
        // same way the exact value would have.
        if (scale == 0) return false;
    }
}

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), IsDigit);
}

} // namespace

// Builds values from parts for the helpers above without widening the public interface.
struct DecimalAccess {
    static Decimal Make(u128 coefficient, int scale, bool negative) {
        return Decimal(static_cast<std::uint64_t>(coefficient), static_cast<std::uint32_t>(coefficient >> 64),
                       scale, negative);
    }
    static u128 Coefficient(const Decimal& d) { return (static_cast<u128>(d.m_hi) << 64) | d.m_lo; }
    static bool Negative(const Decimal& d) { return d.m_negative; }
};

namespace {

using DA = DecimalAccess;

std::strong_ordering CompareMagnitude(const Decimal& a, const Decimal& b) {
    if (a.Scale() == b.Scale()) return DA::Coefficient(a) <=> DA::Coefficient(b);
    Wide x(DA::Coefficient(a));
    Wide y(DA::Coefficient(b));
    const int scale = std::max(a.Scale(), b.Scale());
    x.MulPow10(scale - a.Scale());
    y.MulPow10(scale - b.Scale());
    return Compare(x, y);
}

std::optional<Decimal> AddSigned(const Decimal& a, const Decimal& b, bool negateB) {
    int scale = std::max(a.Scale(), b.Scale());
    Wide x(DA::Coefficient(a));
    Wide y(DA::Coefficient(b));
    x.MulPow10(scale - a.Scale());
    y.MulPow10(scale - b.Scale());
    const bool negA = DA::Negative(a);
    const bool negB = DA::Negative(b) != negateB;
    bool negative = negA;
    if (negA == negB) {
        x.Add(y);
    } else if (Compare(x, y) >= 0) {
        x.Sub(y);
    } else {
        y.Sub(x);
        x = y;
        negative = negB;
    }
    if (!FitCoefficient(x, scale, Decimal::kMaxScale)) return std::nullopt;
    return DA::Make(x.Low128(), scale, negative);
}

Decimal Saturated(bool negative, std::string_view what, const Decimal& a, const Decimal& b) {
    const Decimal limit = negative ? Decimal::MinValue() : Decimal::MaxValue();
    kLog.Error("{} {} {} does not fit; using {}", a.ToString(), what, b.ToString(), limit.ToString());
    return limit;
}

} // namespace

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!AllDigits(whole) || !AllDigits(fraction)) return std::nullopt;

    // The digits of whole and fraction read as one run; `first` is the first nonzero one.
    const auto total = static_cast<std::ptrdiff_t>(whole.size() + fraction.size());
    auto digitAt = [&](std::ptrdiff_t i) -> int {
        if (i < 0 || i >= total) return 0;
        const auto u = static_cast<std::size_t>(i);
        return (u < whole.size() ? whole[u] : fraction[u - whole.size()]) - '0';
    };
    std::ptrdiff_t first = 0;
    while (first < total && digitAt(first) == 0)
        ++first;
    const auto fractionDigits = static_cast<std::ptrdiff_t>(fraction.size());
    const std::ptrdiff_t significant = total - first;
    int scale = static_cast<int>(std::min<std::ptrdiff_t>(fractionDigits, kMaxScale));
    if (significant == 0) return DA::Make(0, scale, negative);

    const std::ptrdiff_t wholeDigits = significant - fractionDigits;
    constexpr std::ptrdiff_t kMaxDigits = 29; // 2^96 has 29 digits
    if (wholeDigits > kMaxDigits) return std::nullopt;
    // How many significant digits the coefficient takes at `scale`; may be zero or negative for a
    // tiny number whose digits all lie beyond 28 places.
    std::ptrdiff_t kept = wholeDigits + scale;
    if (kept > kMaxDigits) {
        scale -= static_cast<int>(kept - kMaxDigits);
        kept = kMaxDigits;
    }
    for (;;) {
        u128 coefficient = 0;
        for (std::ptrdiff_t i = 0; i < kept; ++i)
            coefficient = coefficient * 10 + static_cast<u128>(digitAt(first + i));
        Dropped dropped;
        dropped.any = true;
        dropped.digit = kept >= 0 ? digitAt(first + kept) : 0;
        for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(kept + 1, 0); i < significant && !dropped.sticky;
             ++i)
            dropped.sticky = digitAt(first + i) != 0;
        if (dropped.RoundsUp((coefficient & 1) != 0, MidpointRounding::ToEven)) ++coefficient;
        if (coefficient <= kMaxCoefficient) return DA::Make(coefficient, scale, negative);
        if (scale == 0) return std::nullopt;
        --scale;
        --kept;
    }
}

Decimal Decimal::FromInt(std::int64_t value) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps INT64_MIN well defined.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    return Decimal(magnitude, 0, 0, negative);
}

Decimal Decimal::FromFloat(float value) {
    if (std::isnan(value)) {
        kLog.Error("cannot convert NaN to an amount; using 0");
        return Decimal();
    }
    const bool negative = std::signbit(value);
    const float magnitude = std::fabs(value);
    int binaryExponent = 0;
    if (!std::isinf(magnitude))
        std::frexp(magnitude, &binaryExponent); // magnitude = m * 2^binaryExponent, m in [0.5, 1)
    if (std::isinf(magnitude) || binaryExponent > 96) {
        const Decimal limit = negative ? MinValue() : MaxValue();
        kLog.Error("float {} is out of the amount range; using {}", value, limit.ToString());
        return limit;
    }
    if (magnitude == 0.0f || binaryExponent < -94) return Decimal(); // rounds to 0 even at 28 places
    // A float carries about 7 significant digits; anything printed beyond them is binary noise
    // (0.1f is 0.100000001490116...). Scale to a 7-digit integer, round it half to even, then shed
    // the trailing zeros the scaling introduced.
    double scaled = magnitude;
    // An estimate of how far to shift the point (19728 / 65536 is log10 2); it may fall one short,
    // which the step below makes up.
    int power = 6 - ((binaryExponent * 19728) >> 16);
    if (power >= 0) {
        power = std::min(power, kMaxScale);
        scaled *= kPow10Double[power];
    } else if (power != -1 || scaled >= 1e7) {
        scaled /= kPow10Double[-power];
    } else {
        power = 0;
    }
    if (scaled < 1e6 && power < kMaxScale) {
        scaled *= 10;
        ++power;
    }
    auto mantissa = static_cast<std::uint32_t>(scaled);
    const double rest = scaled - mantissa;
    if (rest > 0.5 || (rest == 0.5 && (mantissa & 1) != 0)) ++mantissa;
    if (mantissa == 0) return Decimal();
    if (power < 0) return DA::Make(static_cast<u128>(mantissa) * Pow10(-power), 0, negative);
    for (int i = 0; i < 6 && power > 0 && mantissa % 10 == 0; ++i) {
        mantissa /= 10;
        --power;
    }
    return Decimal(mantissa, 0, power, negative);
}

Decimal Decimal::MaxValue() {
    return DA::Make(kMaxCoefficient, 0, false);
}
Decimal Decimal::MinValue() {
    return DA::Make(kMaxCoefficient, 0, true);
}

std::optional<Decimal> Decimal::Add(const Decimal& a, const Decimal& b) {
    return AddSigned(a, b, false);
}

std::optional<Decimal> Decimal::Subtract(const Decimal& a, const Decimal& b) {
    return AddSigned(a, b, true);
}

std::optional<Decimal> Decimal::Multiply(const Decimal& a, const Decimal& b) {
    const u128 y = DA::Coefficient(b);
    Wide product(DA::Coefficient(a));
    Wide high = product;
    product.MulSmall(static_cast<std::uint64_t>(y));
    high.MulSmall(static_cast<std::uint64_t>(y >> 64));
    product.AddShifted(high, 1);
    int scale = a.Scale() + b.Scale();
    if (!FitCoefficient(product, scale, kMaxScale)) return std::nullopt;
    return DA::Make(product.Low128(), scale, a.m_negative != b.m_negative);
}

std::optional<Decimal> Decimal::Multiply(const Decimal& a, std::int64_t b) {
    return Multiply(a, FromInt(b));
}

std::string Decimal::ToString() const {
    u128 c = DA::Coefficient(*this);
    char digits[40];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(c % 10));
        c /= 10;
    } while (c != 0);
    while (n <= m_scale)
        digits[n++] = '0'; // "0.05", not ".05"
    std::string out;
    out.reserve(static_cast<std::size_t>(n) + 2);
    if (m_negative && !IsZero()) out.push_back('-');
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(digits[i]);
        if (i == m_scale && i != 0) out.push_back('.');
    }
    return out;
}

double Decimal::ToDouble() const {
    const double magnitude = static_cast<double>(DA::Coefficient(*this)) / kPow10Double[m_scale];
    return m_negative ? -magnitude : magnitude;
}

Decimal Decimal::Round(int places, MidpointRounding mode) const {
    if (places < 0) {
        kLog.Error("cannot round {} to {} places; rounding to 0 places", ToString(), places);
        places = 0;
    }
    if (places >= m_scale) return *this;
    const u128 divisor = Pow10(m_scale - places);
    const u128 c = DA::Coefficient(*this);
    u128 q = c / divisor;
    const u128 r = c % divisor;
    const u128 half = divisor / 2;
    if (r > half || (r == half && (mode == MidpointRounding::AwayFromZero || (q & 1) != 0))) ++q;
    return DA::Make(q, places, m_negative);
}

Decimal Decimal::operator-() const {
    return Decimal(m_lo, m_hi, m_scale, !m_negative);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    if (auto sum = Decimal::Add(a, b)) return *sum;
    return Saturated(a.m_negative, "+", a, b); // only same-signed magnitudes can overflow
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    if (auto difference = Decimal::Subtract(a, b)) return *difference;
    return Saturated(a.m_negative, "-", a, b);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    if (auto product = Decimal::Multiply(a, b)) return *product;
    return Saturated(a.m_negative != b.m_negative, "*", a, b);
}

Decimal operator*(const Decimal& a, std::int64_t b) {
    return a * Decimal::FromInt(b);
}

bool operator==(const Decimal& a, const Decimal& b) {
    return (a <=> b) == 0;
}

std::weak_ordering operator<=>(const Decimal& a, const Decimal& b) {
    const int sa = a.Sign();
    const int sb = b.Sign();
    if (sa != sb) return sa <=> sb;
    if (sa == 0) return std::weak_ordering::equivalent;
    const std::strong_ordering magnitude = CompareMagnitude(a, b);
    return sa > 0 ? magnitude : 0 <=> magnitude;
}

std::ostream& operator<<(std::ostream& out, const Decimal& value) {
    return out << value.ToString();
}

} // namespace pv
