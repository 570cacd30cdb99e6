// The localization table is a resource file anyone can edit, so any bytes may reach the parser.
// Whatever it parses must hold together: every language named once per ID column, every text valid
// UTF-8 without the characters that separate fields and rows, and lookups of every key answering.

#include "FuzzQuiet.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "text/FormatArg.h"
#include "text/LocalizationTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "LocalizationTable invariant broken: %s\n", what);
    std::abort();
}

bool CleanText(std::string_view text) {
    if (text.find_first_of("|\r\n") != std::string_view::npos) return false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (pv::utf8::Next(text, pos) == pv::utf8::kReplacement && pos - start == 1) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::Quiet();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto table = pv::LocalizationTable::Parse(input);
    Require(table.Problems().size() <= table.ProblemCount(), "more problems kept than counted");
    for (const auto& name : table.Languages()) {
        Require(!name.empty() && CleanText(name), "language name with separators or broken bytes");
        Require(table.LanguageIndex(name).has_value(), "a named language has no index");
    }
    std::size_t untranslated = 0;
    const std::vector<pv::FormatArg> args{1, "two"};
    for (const auto& [key, texts] : table.Entries()) {
        Require(!key.empty() && CleanText(key), "key with separators or broken bytes");
        Require(table.Texts(key) == &texts, "a key does not find its own row");
        untranslated += texts.size() < table.Languages().size();
        for (const auto& text : texts) {
            Require(!text.empty() && CleanText(text), "text empty, with separators or broken bytes");
            (void)pv::FormatText(text, args);
        }
    }
    Require(untranslated == table.UntranslatedCount(), "untranslated keys miscounted");
    return 0;
}
