// Amounts come from stored preferences and the cash table, so any bytes may reach the parser.
// Input is split at the first '|' into two operands (as in the cash table), each parsed; whatever
// parses must print back to the same value and scale, and arithmetic on it must stay consistent.

#include "engine/base/Decimal.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "Decimal invariant broken: %s\n", what);
    std::abort();
}

void CheckRoundTrip(const pv::Decimal& d) {
    const auto back = pv::Decimal::Parse(d.ToString());
    Require(back.has_value(), "printed text does not parse");
    Require(*back == d, "printed text parses to another value");
    Require(back->Scale() == d.Scale(), "printed text parses to another scale");
}

void CheckRounding(const pv::Decimal& d, int places) {
    for (auto mode : {pv::MidpointRounding::ToEven, pv::MidpointRounding::AwayFromZero}) {
        const pv::Decimal r = d.Round(places, mode);
        if (d.Scale() <= places) {
            Require(r == d && r.Scale() == d.Scale(), "rounding changed a value that needed none");
            continue;
        }
        Require(r.Scale() == places, "rounding left the wrong scale");
        // Never further off than half a unit of the last kept place.
        const auto half = pv::Decimal::Parse("0." + std::string(static_cast<std::size_t>(places), '0') + "5");
        const pv::Decimal error = r - d;
        Require(-*half <= error && error <= *half, "rounding moved too far");
    }
}

void CheckArithmetic(const pv::Decimal& a, const pv::Decimal& b) {
    using pv::Decimal;
    const auto sum = Decimal::Add(a, b);
    const auto difference = Decimal::Subtract(a, b);
    Require(sum == Decimal::Add(b, a), "addition is not commutative");
    Require(difference == Decimal::Add(a, -b), "a - b differs from a + -b");
    const auto reversed = Decimal::Subtract(b, a);
    Require(difference.has_value() == reversed.has_value(), "a - b and b - a disagree on overflow");
    if (difference) Require(*difference == -*reversed, "a - b is not -(b - a)");
    if (sum) {
        CheckRoundTrip(*sum);
        // While no digit had to go the sum is exact, so taking b away gives a back.
        if (sum->Scale() == std::max(a.Scale(), b.Scale()))
            Require(*sum - b == a, "exact sum minus b is not a");
    }
    const auto product = Decimal::Multiply(a, b);
    Require(product == Decimal::Multiply(b, a), "multiplication is not commutative");
    if (product) CheckRoundTrip(*product);
    Require((a < b) == (b > a) && (a == b) == (b == a), "ordering is not antisymmetric");
    // The operators never fail, whatever the magnitudes.
    (void)(a + b);
    (void)(a - b);
    (void)(a * b);
    (void)(a * -7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        pv::Log::SetSink([](pv::LogLevel, std::string_view) {}); // saturation lines are expected here
        return true;
    }();
    (void)quiet;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t bar = input.find('|');
    const auto a = pv::Decimal::Parse(input.substr(0, bar));
    const auto b = bar == std::string_view::npos ? a : pv::Decimal::Parse(input.substr(bar + 1));
    if (a) {
        CheckRoundTrip(*a);
        for (int places : {0, 2, 27})
            CheckRounding(*a, places);
    }
    if (a && b) CheckArithmetic(*a, *b);
    return 0;
}
