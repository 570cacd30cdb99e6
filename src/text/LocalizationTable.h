#pragma once
// The game's texts in every language, parsed from the table resource "Localization/Localization".
//
// The table is plain UTF-8 text, one row per key, fields separated by '|':
//
//     ID|English|Chinese
//     TEXT_NO_1|Level {0}|第{0}关
//
// Rows end at any CR or LF (empty rows are skipped). The first field is the key; the non-empty
// fields after it are the key's texts in language order, so an empty field is dropped rather than
// holding a column's place. The row keyed "ID" names the languages; a language's index is its place
// in that row. There is no quoting or escaping: a '"' is an ordinary character, and a text can hold
// neither '|' nor a line break, which keeps the file editable in any text editor and readable in a
// diff, row by row.
//
// Parsing never fails. Damaged rows are kept where they still mean something and noted as problems
// (a row without a key or a repeated key is left out; bytes that are not UTF-8 become U+FFFD), so
// the loader can report the whole table in one line.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class LocalizationTable {
public:
    static constexpr std::string_view kLanguageRowKey = "ID";

    static LocalizationTable Parse(std::string_view text);

    // The names of the "ID" row, in column order; empty when the table has no such row.
    const std::vector<std::string>& Languages() const { return m_languages; }
    std::optional<std::size_t> LanguageIndex(std::string_view name) const;

    // The key's texts in language order, or null when the table lacks the key.
    const std::vector<std::string>* Texts(std::string_view key) const;
    const std::map<std::string, std::vector<std::string>, std::less<>>& Entries() const { return m_entries; }

    // Rows that are not what a table row should be (keys that lack a language are counted apart).
    std::size_t ProblemCount() const { return m_problemCount; }
    // The first few problems in row order, each naming its row.
    const std::vector<std::string>& Problems() const { return m_problems; }
    std::size_t UntranslatedCount() const { return m_untranslated; }

private:
    void NoteProblem(std::size_t row, std::string what);
    void AddRow(std::size_t row, std::string_view line);

    std::vector<std::string> m_languages;
    std::map<std::string, std::vector<std::string>, std::less<>> m_entries;
    std::vector<std::string> m_problems;
    std::size_t m_problemCount = 0;
    std::size_t m_untranslated = 0;
};

} // namespace pv
