// Log lines carry bytes from data files (a cash table, a level, a stored preference): whatever they
// hold, a line reaches the terminal as one line of printable text.

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

std::string Written(std::string_view message) {
    std::vector<std::string> lines;
    Log::SetSink([&lines](LogLevel, std::string_view line) { lines.emplace_back(line); });
    Log::Write(LogLevel::Error, "CashTable", message);
    Log::SetSink({});
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::string() : lines.front();
}

TEST(Log, EscapesEveryControlCharacterAndKeepsPrintableText) {
    struct Case {
        const char* name;
        std::string message;
        const char* line;
    };
    const Case cases[] = {
        {"plain", "amount 0.25 at 3", "CashTable amount 0.25 at 3"},
        {"terminal escape", "\x1b]0;owned\x07\x1b[2J", "CashTable \\x1b]0;owned\\x07\\x1b[2J"},
        {"line breaks and tab", "a\nb\r\nc\td", "CashTable a\\nb\\r\\nc\\td"},
        {"nul and delete", std::string("x\0y\x7f", 4), "CashTable x\\x00y\\x7f"},
        // U+009B is a one-character CSI to a terminal reading UTF-8; a lone 0x9B is one to a
        // terminal reading Latin-1.
        {"C1 control as UTF-8",
         "a\xc2\x9b"
         "31mb",
         "CashTable a\\u009b31mb"},
        {"byte that is not UTF-8",
         "a\x9b"
         "31mb\xff",
         "CashTable a\\x9b31mb\\xff"},
        {"Chinese and accents stay", "第3关 café", "CashTable 第3关 café"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.message), c.line);
    }
}

} // namespace
