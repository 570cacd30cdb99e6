/*
 * Turns bar-separated rows into a lookup from each key to its texts, ordered by language column.
 * Parse splits the input into lines and hands each non-blank one to AddRow, which repairs, splits
 * and stores it; the language row also fills the list of languages. Damage does not stop parsing:
 * it is counted, and a few descriptions are kept. Text counts are compared with the languages only
 * after the last row, so the language row may stand anywhere.
 */
#include "text/LocalizationTable.h"

#include "engine/base/Utf8.h"

#include <fmt/format.h>

namespace pv {
namespace {

// Enough to point a translator at the damage; a table broken on every row still logs one short line.
constexpr std::size_t kProblemsKept = 3;
constexpr std::size_t kShownKeyLength = 40;

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = utf8::Next(text, pos);
        // U+FFFD spelled out in the file is fine; only a one-byte replacement means broken bytes.
        if (cp == utf8::kReplacement && pos - start == 1) return false;
    }
    return true;
}

std::string Repaired(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        utf8::Append(out, utf8::Next(text, pos));
    return out;
}

std::string Shown(std::string_view key) {
    return utf8::Substr(key, 0, kShownKeyLength);
}

} // namespace

LocalizationTable LocalizationTable::Parse(std::string_view text) {
    LocalizationTable table;
    // A leading byte order mark would otherwise become part of the first key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t row = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // Rows are numbered as an editor numbers lines, whether they end in CR, LF or CRLF.
        ++row;
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
        if (!IsBlank(line)) table.AddRow(row, line);
        if (end == std::string_view::npos) break;
        // For "a\r\nb" the break is at 1 and the next row starts at 3; stepping by one would count
        // an extra blank row.
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        pos = end + (crlf ? 2 : 1);
    }
    const std::size_t languages = table.m_languages.size();
    if (languages == 0) table.NoteProblem(0, "no ID row names the languages");
    for (const auto& [key, texts] : table.m_entries) {
        if (texts.size() < languages) ++table.m_untranslated;
        if (languages && texts.size() > languages)
            table.NoteProblem(
                0, fmt::format("{} has {} texts for {} languages", Shown(key), texts.size(), languages));
    }
    return table;
}

void LocalizationTable::AddRow(std::size_t row, std::string_view line) {
    std::string repaired;
    if (!IsValidUtf8(line)) {
        NoteProblem(row, "is not valid UTF-8");
        repaired = Repaired(line);
        // The view now points into repaired, which must live until the key and texts are copied
        // below.
        line = repaired;
    }
    const std::size_t bar = line.find('|');
    const std::string_view key = line.substr(0, bar);
    if (key.empty()) {
        NoteProblem(row, "has no key");
        return;
    }
    std::vector<std::string> texts;
    // Each pass starts on a bar and takes the field up to the next one: "K|Hi|Yo" gives Hi, then
    // Yo, then start becomes npos. A line without a bar skips the loop and stores its key with no
    // texts.
    for (std::size_t start = bar; start != std::string_view::npos;) {
        const std::size_t next = line.find('|', start + 1);
        const std::string_view field = line.substr(
            start + 1, next == std::string_view::npos ? std::string_view::npos : next - start - 1);
        if (!field.empty()) texts.emplace_back(field);
        start = next;
    }
    if (m_entries.find(key) != m_entries.end()) {
        NoteProblem(row, fmt::format("repeats the key {}; the first one stays", Shown(key)));
        return;
    }
    // Copied, because texts is moved into the entry next. Standing after the duplicate check, it
    // lets no second language row replace the list.
    if (key == kLanguageRowKey) m_languages = texts;
    m_entries.emplace(std::string(key), std::move(texts));
}

// Row 0 means the problem belongs to no single line, so the text is kept without a row number.
void LocalizationTable::NoteProblem(std::size_t row, std::string what) {
    ++m_problemCount;
    if (m_problems.size() >= kProblemsKept) return;
    m_problems.push_back(row ? fmt::format("row {} {}", row, what) : std::move(what));
}

std::optional<std::size_t> LocalizationTable::LanguageIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_languages.size(); ++i)
        if (m_languages[i] == name) return i;
    return std::nullopt;
}

const std::vector<std::string>* LocalizationTable::Texts(std::string_view key) const {
    const auto it = m_entries.find(key);
    // The pointer reaches into this table's own storage and must not be used once the table is
    // replaced.
    return it == m_entries.end() ? nullptr : &it->second;
}

} // namespace pv
