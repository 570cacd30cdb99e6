/*
 * Pins down the behaviour of Decimal, a signed number of 96 bits with up to 28 fraction digits,
 * mostly by comparing its printed text with the expected one. The tests walk tables of cases whose
 * operands are largely written as text and parsed by D, so much here leans on the parser being
 * right. Printed text is compared because equality ignores the scale, while 1.5 and 1.50 print
 * differently. Results out of range come back empty from the checked calls, but are clamped and
 * logged by the operators; ErrorLines catches those log lines while it lives.
 */
#include "engine/base/Decimal.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace pv;

namespace {

// Tables keep its c_str(), which stays valid because the string lives as long as the program.
const std::string kMax = "79228162514264337593543950335"; // 2^96 - 1

// Parses an operand of a table. Text that does not parse is recorded as a failure and replaced by
// zero, so the test goes on; a fatal ASSERT would not compile in a function that returns a value.
Decimal D(std::string_view text) {
    const auto d = Decimal::Parse(text);
    if (!d) ADD_FAILURE() << "fixture does not parse: " << text;
    return d.value_or(Decimal());
}

// Collects error lines for the lifetime of the object.
class ErrorLines {
public:
    // The sink captures this object and copies the lines out of the view it is given. Lines of
    // other levels are dropped, so the counts in the tests are of errors alone.
    ErrorLines() {
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) m_lines.emplace_back(line);
        });
    }
    // An empty sink takes the place of the one that points into this object, which could otherwise
    // be called after its end.
    ~ErrorLines() { Log::SetSink({}); }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

} // namespace

TEST(Decimal, ParsesValidFormsKeepingTheScale) {
    struct Case {
        const char* text;
        const char* printed;
        int scale;
    };
    // A tie at the 28th place goes to the even digit: 5e-29 prints as zero, 1.5e-28 as 2e-28, and
    // a trace above the half rounds up. 7.92281625142643375935439503355 would end in 0336 at 28
    // places, which is 2^96 and does not fit, so it is rounded from the full text to 27 places.
    const Case cases[] = {
        {"0", "0", 0},
        {"1.50", "1.50", 2},
        {"99.01", "99.01", 2},
        {" \t-12.340 \r\n", "-12.340", 3},
        {"+7", "7", 0},
        {".5", "0.5", 1},
        {"5.", "5", 0},
        {"007.10", "7.10", 2},
        {"-0.00", "0.00", 2}, // negative zero prints unsigned
        {"0.0000000000000000000000000001", "0.0000000000000000000000000001", 28},
        {"79228162514264337593543950335", "79228162514264337593543950335", 0},
        {"-79228162514264337593543950335", "-79228162514264337593543950335", 0},
        {"7.9228162514264337593543950335", "7.9228162514264337593543950335", 28},
        // More than 28 fraction digits: rounded half to even at 28 places.
        {"0.00000000000000000000000000005", "0.0000000000000000000000000000", 28},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002", 28},
        {"0.000000000000000000000000000050001", "0.0000000000000000000000000001", 28},
        {"0.0000000000000000000000000000000000000009", "0.0000000000000000000000000000", 28},
        {"1.00000000000000000000000000005", "1.0000000000000000000000000000", 28},
        {"0.00000000000000000000000000000000", "0.0000000000000000000000000000", 28},
        // Too many digits for 96 bits: fraction digits give way, still rounding once.
        {"9.9999999999999999999999999999", "10.000000000000000000000000000", 27},
        {"7.92281625142643375935439503355", "7.922816251426433759354395034", 27},
        {"7922816251426433759354395033.6", "7922816251426433759354395034", 0},
        {"79228162514264337593543950335.4", kMax.c_str(), 0},
    };
    for (const auto& c : cases) {
        const auto d = Decimal::Parse(c.text);
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(d->ToString(), c.printed) << c.text;
        EXPECT_EQ(d->Scale(), c.scale) << c.text;
    }
}

TEST(Decimal, RejectsMalformedAndOutOfRangeText) {
    // The cases are std::string because the one with the embedded zero byte would shrink to a
    // valid "1" as a C string. The maximum followed by .5 is a tie on an odd digit, so it rounds
    // up to 2^96 and is refused, though .4 parses.
    const std::string cases[] = {
        "",
        " ",
        "+",
        "-",
        ".",
        "+.",
        "1.2.3",
        "1,000",
        "1 000",
        "1e5",
        "0x10",
        "--1",
        "+-1",
        "- 1",
        "1-",
        "NaN",
        "Infinity",
        "\xEF\xBC\x91",
        "1_000",
        std::string("1\0", 2),
        "79228162514264337593543950336",  // 2^96
        "-79228162514264337593543950336", // 2^96 negative
        "79228162514264337593543950335.5",
        "100000000000000000000000000000",
        "99999999999999999999999999999999999999999999999999.1",
    };
    for (const auto& text : cases)
        EXPECT_FALSE(Decimal::Parse(text).has_value()) << "'" << text << "'";
}

TEST(Decimal, TextFormParsesBackToTheSameValueAndScale) {
    // The texts are already in printed form, with no plus sign or spare leading zero, or the last
    // check could not hold.
    for (const char* text : {"0.25", "-3.000", "0.0000000000000000000000000001",
                             "-79228162514264337593543950335", "123456789.987654321"}) {
        const Decimal d = D(text);
        const auto back = Decimal::Parse(d.ToString());
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, d);
        // Needed beside the equality, which takes -3 and -3.000 for the same.
        EXPECT_EQ(back->Scale(), d.Scale());
        EXPECT_EQ(back->ToString(), text);
    }
}

TEST(Decimal, AddsAndSubtractsAcrossScales) {
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* result;
    };
    // An exact result keeps the larger scale of the two, as in 1.5 + 1.50 = 3.00. When it does not
    // fit, the dropped digits count together: ...334 + 0.51 is above the half and goes to ...335,
    // while ...334 + 0.5 is a tie and stays even.
    const Case cases[] = {
        {"0.20", '+', "0.05", "0.25"},
        {"99.01", '+', "0", "99.01"},
        {"1.5", '+', "1.50", "3.00"},
        {"59.99", '+', "20.03", "80.02"},
        {"0.1", '-', "0.30", "-0.20"},
        {"1", '-', "1", "0"},
        {"-1.00", '+', "1", "0.00"},
        {"-0.02", '+', "0.01", "-0.01"},
        {"1", '+', "0.0000000000000000000000000001", "1.0000000000000000000000000001"},
        {"-2.5", '-', "-2.5", "0.0"},
        // The exact result needs more than 96 bits: the scale shrinks, rounding half to even.
        {kMax.c_str(), '+', "0.1", kMax.c_str()},
        {"79228162514264337593543950334", '+', "0.5", "79228162514264337593543950334"},
        {"79228162514264337593543950333", '+', "0.5", "79228162514264337593543950334"},
        {"79228162514264337593543950334", '+', "0.50000000000000000000000001", kMax.c_str()},
        {"79228162514264337593543950334", '+', "0.51", kMax.c_str()}, // the 1 dropped first still counts
        {"79228162514264337593543950334", '+', "0.6", kMax.c_str()},
        {"7.9228162514264337593543950335", '+', "7.9228162514264337593543950335",
         "15.845632502852867518708790067"},
        {"-79228162514264337593543950334", '-', "0.5", "-79228162514264337593543950334"},
        // ...033.55 does not fit at 2 places; at 1 place it rounds up to 2^96, so it ends whole.
        {"7922816251426433759354395033", '+', "0.55", "7922816251426433759354395034"},
        {"7922816251426433759354395033", '+', "0.549", "7922816251426433759354395033.5"},
        // Aligned, these two agree in the middle 64 bits, so the borrow must run through them.
        {"1373540178634609812812467773", '-', "0.0000000000000000003489660929",
         "1373540178634609812812467773.0"},
    };
    for (const auto& c : cases) {
        const Decimal a = D(c.a);
        const Decimal b = D(c.b);
        // The checked call and the operator have to agree wherever the result is in range.
        const auto checked = c.op == '+' ? Decimal::Add(a, b) : Decimal::Subtract(a, b);
        const Decimal plain = c.op == '+' ? a + b : a - b;
        ASSERT_TRUE(checked.has_value()) << c.a << c.op << c.b;
        EXPECT_EQ(checked->ToString(), c.result) << c.a << c.op << c.b;
        EXPECT_EQ(plain.ToString(), c.result) << c.a << c.op << c.b;
    }
}

TEST(Decimal, OverflowIsReportedByCheckedCallsAndSaturatesInOperators) {
    const Decimal max = Decimal::MaxValue();
    const Decimal one = Decimal::FromInt(1);
    EXPECT_EQ(max.ToString(), kMax);
    EXPECT_EQ(Decimal::MinValue().ToString(), "-" + kMax);
    EXPECT_FALSE(Decimal::Add(max, one).has_value());
    EXPECT_FALSE(Decimal::Add(max, D("0.5")).has_value()); // odd, so the tie rounds up to 2^96
    EXPECT_FALSE(Decimal::Subtract(-max, one).has_value());
    // The factor is barely above 1, but 1e-20 of the maximum is still about 7.9e8, far past the
    // end.
    EXPECT_FALSE(Decimal::Multiply(max, D("1.00000000000000000001")).has_value());
    EXPECT_FALSE(Decimal::Multiply(max, 2).has_value());
    EXPECT_EQ(Decimal::Add(max, -one)->ToString(), "79228162514264337593543950334");

    struct Case {
        Decimal result;
        Decimal expected;
    };
    // Has to exist before the table, since the operators run, and log, while the table is being
    // filled.
    ErrorLines errors;
    const Case cases[] = {
        {max + one, max},
        {-max - one, -max},
        {max * -2, -max},
        {max * max, max},
    };
    ASSERT_EQ(errors.Lines().size(), std::size(cases)); // one line per saturated operation
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected);
        EXPECT_EQ(c.result.Scale(), 0);
    }
    EXPECT_NE(errors.Lines()[0].find(kMax), std::string::npos) << errors.Lines()[0];
}

TEST(Decimal, ComparesByValueNotScale) {
    struct Case {
        const char* a;
        const char* b;
        int order; // sign of a - b
    };
    // The maximum compares as greater than ...334.4, since that text parses to ...334; with
    // .9999999999 the text rounds up to the maximum itself and the two are equal.
    const Case cases[] = {
        {"1.0", "1.00", 0},
        {"-0", "0.00", 0},
        {"-0.0", "0", 0},
        {"0.1", "0.10000000000000000000000001", -1},
        {"-2", "-1.5", -1},
        {"-0.01", "0", -1},
        {"0.01", "-0", 1},
        {"99.9", "99.95", -1},
        {kMax.c_str(), "7.9228162514264337593543950335", 1},
        {kMax.c_str(), "79228162514264337593543950334.4", 1},
        {kMax.c_str(), "79228162514264337593543950334.9999999999", 0}, // rounds up while parsing
        {"-79228162514264337593543950335", "-0.0000000000000000000000000001", -1},
    };
    for (const auto& c : cases) {
        const Decimal a = D(c.a);
        const Decimal b = D(c.b);
        EXPECT_EQ(a == b, c.order == 0) << c.a << " vs " << c.b;
        EXPECT_EQ(a < b, c.order < 0) << c.a << " vs " << c.b;
        EXPECT_EQ(a > b, c.order > 0) << c.a << " vs " << c.b;
        // The macro's two arguments are b less than a, and c.order greater than 0; the mirrored
        // comparison must agree with the line above.
        EXPECT_EQ(b<a, c.order> 0) << c.b << " vs " << c.a;
    }
    EXPECT_EQ(D("-0").Sign(), 0);
    EXPECT_EQ(D("-0.01").Sign(), -1);
}

TEST(Decimal, RoundsHalfToEvenOrAwayFromZero) {
    struct Case {
        const char* value;
        int places;
        const char* toEven;
        const char* awayFromZero;
    };
    // The modes part only at an exact half with an even digit before it: 1.005 gives 1.00 or 1.01,
    // but 1.015 gives 1.02 both ways, and 0.12500001 is past the half and rounds up in both.
    const Case cases[] = {
        {"2.5", 0, "2", "3"},
        {"3.5", 0, "4", "4"},
        {"-2.5", 0, "-2", "-3"},
        {"1.005", 2, "1.00", "1.01"},
        {"1.015", 2, "1.02", "1.02"},
        {"0.125", 2, "0.12", "0.13"},
        {"0.12500001", 2, "0.13", "0.13"},
        {"1.2346", 2, "1.23", "1.23"},
        {"1.999", 2, "2.00", "2.00"},
        {"99.945", 2, "99.94", "99.95"},
        {"99.995", 2, "100.00", "100.00"}, // a cent up carries into a new digit
        {"1.2", 3, "1.2", "1.2"},          // fewer digits than asked: kept as is
        {"-0.004", 2, "0.00", "0.00"},
        {"7.9228162514264337593543950335", 0, "8", "8"},
        {"0.0000000000000000000000000005", 27, "0.000000000000000000000000000",
         "0.000000000000000000000000001"},
        {kMax.c_str(), 0, kMax.c_str(), kMax.c_str()},
    };
    for (const auto& c : cases) {
        const Decimal d = D(c.value);
        EXPECT_EQ(d.Round(c.places).ToString(), c.toEven) << c.value << " to " << c.places;
        EXPECT_EQ(d.Round(c.places, MidpointRounding::AwayFromZero).ToString(), c.awayFromZero)
            << c.value << " to " << c.places;
    }
}

TEST(Decimal, RoundingToNegativePlacesLogsAndRoundsToWholeNumbers) {
    ErrorLines errors;
    // Minus one place is taken as zero places, and 12.5 ties down to the even 12; rounding to tens
    // would have printed 10.
    EXPECT_EQ(D("12.5").Round(-1).ToString(), "12");
    EXPECT_EQ(errors.Lines().size(), 1u);
}

TEST(Decimal, FromFloatKeepsSevenSignificantDigits) {
    struct Case {
        float value;
        const char* printed;
    };
    // Seven significant digits are kept wherever the point stands, so 123456789 becomes 123456800,
    // and trailing fraction zeros are not printed. A value too small for the 28th place, like
    // 1e-30, becomes a plain zero.
    const Case cases[] = {
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {1.23456789f, "1.234568"},
        {9.876543f, "9.876543"}, // the first power-of-ten guess leaves six digits here
        {100.0f, "100"},
        {1e-10f, "0.0000000001"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {-2.5f, "-2.5"},
        {0.175f, "0.175"}, // the float is 0.17499999701..., the decimal is not
        {123456789.0f, "123456800"},
        {16777216.0f, "16777220"},
        {1e20f, "100000000000000000000"},
        {1e-30f, "0"},
        {std::numeric_limits<float>::denorm_min(), "0"},
        {3e-28f, "0.0000000000000000000000000003"},
        {7.9228158e28f, "79228160000000000000000000000"}, // the largest float below 2^96
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::FromFloat(c.value).ToString(), c.printed) << c.value;

    // The level bonus path: a drawn float, 7 digits, then cents half to even.
    EXPECT_EQ(Decimal::FromFloat(0.175f).Round(2).ToString(), "0.18");
    // 0.125 is exact in binary and a true tie, going to the even 2. 0.175 went up to 0.18 because
    // the seven digits were taken first; the bare float lies below the half and would give 0.17.
    EXPECT_EQ(Decimal::FromFloat(0.125f).Round(2).ToString(), "0.12");
}

TEST(Decimal, FromFloatOutsideTheRangeLogsAndClamps) {
    struct Case {
        float value;
        Decimal expected;
    };
    // NaN has no nearer end and becomes zero; the others go to the end on their own side.
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), Decimal()},
        {std::numeric_limits<float>::infinity(), Decimal::MaxValue()},
        {-std::numeric_limits<float>::infinity(), Decimal::MinValue()},
        {-1e30f, Decimal::MinValue()},
        {7.9228163e28f, Decimal::MaxValue()}, // 2^96
    };
    // The conversions under test happen inside the loop, so the sink can be set after the table
    // here.
    ErrorLines errors;
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::FromFloat(c.value), c.expected) << c.value;
    EXPECT_EQ(errors.Lines().size(), std::size(cases));
}

TEST(Decimal, MultipliesExactlyUntilTheScaleRunsOut) {
    struct Case {
        const char* a;
        const char* b;
        const char* product;
    };
    // The scales add up: 1.1 times 1.1 has two places. 15 and 14 places would make 29, so one
    // digit is rounded off, 1.5e-28 becoming 2e-28. Half the maximum ends in ...167.5, which does
    // not fit with its fraction, and the tie goes to the even ...168.
    const Case cases[] = {
        {"1.5", "2", "3.0"},
        {"-0.5", "0.5", "-0.25"},
        {"1.1", "1.1", "1.21"},
        {"1.10", "0", "0.00"},
        {"0.000000000000015", "0.00000000000001", "0.0000000000000000000000000002"}, // 1.5e-28, tie to even
        {"0.000000000000025", "0.00000000000001", "0.0000000000000000000000000002"}, // 2.5e-28, tie to even
        {"0.0000000000001", "0.0000000000000001", "0.0000000000000000000000000000"}, // 1e-29
        {kMax.c_str(), "0.5", "39614081257132168796771975168"},
        {"3.9614081257132168796771975168", "2", "7.922816251426433759354395034"}, // 2^96 at scale 28
    };
    for (const auto& c : cases) {
        const auto product = Decimal::Multiply(D(c.a), D(c.b));
        ASSERT_TRUE(product.has_value()) << c.a << " * " << c.b;
        EXPECT_EQ(product->ToString(), c.product) << c.a << " * " << c.b;
    }
    EXPECT_EQ((D("0.01") * -3).ToString(), "-0.03");
    EXPECT_EQ((4 * D("0.25")).ToString(), "1.00");
    // The magnitude of the smallest 64-bit integer, 2^63, has no positive counterpart in that
    // type, so the sign cannot simply be flipped before multiplying.
    EXPECT_EQ((D("12.34") * std::numeric_limits<std::int64_t>::min()).ToString(),
              "-113816410934787933470.72");
}

TEST(Decimal, IntegersAndDoubles) {
    EXPECT_EQ(Decimal::FromInt(std::numeric_limits<std::int64_t>::min()).ToString(), "-9223372036854775808");
    EXPECT_EQ(Decimal::FromInt(42).Scale(), 0);
    EXPECT_TRUE(Decimal().IsZero());
    EXPECT_TRUE(D("-0.000").IsZero());
    EXPECT_FALSE(D("0.001").IsZero());
    EXPECT_DOUBLE_EQ(D("0.1").ToDouble(), 0.1);
    EXPECT_DOUBLE_EQ(D("-12.345").ToDouble(), -12.345);
    // 2^96 - 1 has more digits than a double holds; the nearest double is 2^96, and the macro
    // allows four units in the last place.
    EXPECT_DOUBLE_EQ(Decimal::MaxValue().ToDouble(), 7.9228162514264338e28);
    EXPECT_DOUBLE_EQ(D("0.0000000000000000000000000001").ToDouble(), 1e-28);
}
