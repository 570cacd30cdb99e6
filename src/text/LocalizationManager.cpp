/*
 * Answers text lookups by key from a table that is loaded on first need and read at a column
 * index. Loading from resources or from given text ends in Install, which swaps the table in and
 * logs its condition on one line. A lookup finds the key's row, then takes the column from this
 * run's selection or, without one, from the stored preference. Selecting a language loads the
 * table first, because the name is matched against its language row.
 */
#include "text/LocalizationManager.h"

#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/res/Resources.h"

#include <fmt/format.h>

namespace pv {
namespace {

const Logger log{"LocalizationManager"};

std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts)
        out.append(out.empty() ? "" : "; ").append(p);
    return out;
}

} // namespace

void LocalizationManager::LoadTable() {
    if (m_loaded || m_loadTried) return;
    Resources* resources = Resources::TryCurrent();
    if (!resources) {
        // Too early: start-up has not set the resources up yet, so a later call may still succeed.
        log.Error("no resources yet to read {} from", kTableKey);
        return;
    }
    // Set before the read, so a missing table is tried once; the return above leaves it unset so
    // that a later call can try again.
    m_loadTried = true;
    auto text = resources->LoadText(kTableKey);
    if (!text) {
        log.Error("no table {}: texts keep what their templates show", kTableKey);
        return;
    }
    Install(LocalizationTable::Parse(*text));
}

void LocalizationManager::LoadTableFromText(std::string_view text) {
    // Marking the load as tried keeps LoadTable from reading the resource over this text.
    m_loadTried = true;
    Install(LocalizationTable::Parse(text));
}

void LocalizationManager::Install(LocalizationTable table) {
    m_table = std::move(table);
    m_loaded = true;
    const std::size_t problems = m_table.ProblemCount();
    const std::size_t untranslated = m_table.UntranslatedCount();
    if (problems == 0 && untranslated == 0) {
        log.Debug("{}: {} keys in {} languages", kTableKey, m_table.Entries().size(),
                  m_table.Languages().size());
        return;
    }
    std::string line = fmt::format("{}: {} keys in {} languages", kTableKey, m_table.Entries().size(),
                                   m_table.Languages().size());
    // The count covers every problem, while the joined texts are only the few the table kept.
    if (problems) line += fmt::format(", {} damaged rows ({})", problems, Joined(m_table.Problems()));
    if (untranslated) line += fmt::format(", {} keys lack a language", untranslated);
    log.Error("{}", line);
}

void LocalizationManager::SetLanguage(std::string_view name) {
    LoadTable();
    int index = 0;
    if (auto found = m_table.LanguageIndex(name)) {
        index = static_cast<int>(*found);
    } else {
        log.Debug("there is no this language:{} default : english", name);
    }
    m_selected = index;
    if (!PlayerPrefsUtil::SetInt(kLanguagePrefKey, index))
        log.Error("language {} holds for this run only: the preference store did not keep it", index);
}

int LocalizationManager::LanguageIndex() const {
    if (m_selected) return *m_selected;
    const int stored = PlayerPrefsUtil::GetInt(kLanguagePrefKey, 0);
    // A damaged store must not send lookups before the first column.
    return stored < 0 ? 0 : stored;
}

std::optional<std::string> LocalizationManager::GetValue(std::string_view key) {
    if (key.empty()) return std::nullopt;
    LoadTable();
    const std::vector<std::string>* texts = m_table.Texts(key);
    if (!texts) {
        log.Error("Which key = {} is not in the table", key);
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(LanguageIndex());
    // A row can be shorter than the language row: with two languages and one text, column 1 has no
    // value.
    if (index < texts->size()) return (*texts)[index];
    log.Error("Which key = {} this line have untranslated words???", key);
    return std::nullopt;
}

} // namespace pv
