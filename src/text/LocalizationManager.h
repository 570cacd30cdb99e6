#pragma once
// The game's texts by key in the player's language: loads the table "Localization/Localization"
// (see LocalizationTable.h), keeps which language is selected and answers lookups.
//
//     LocalizationManager::Instance().LoadTable();
//     LocalizationManager::Instance().SetLanguage(LanguageFromEnvironment());   // at start-up
//     auto text = LocalizationManager::Instance().GetValue("TEXT_NO_21");      // none when missing
//
// The selection is kept under the preference "language" as the language's column index. Texts
// already on screen keep what they show until their LocalizationText sets its key again.
//
// The table is read once per run. A missing table is not retried on every lookup: that would only
// repeat the same log lines while the game plays on showing the template texts.

#include "services/Singleton.h"
#include "text/LocalizationTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace pv {

class LocalizationManager : public Singleton<LocalizationManager> {
public:
    static constexpr const char* kTableKey = "Localization/Localization";
    static constexpr const char* kLanguagePrefKey = "language";

    // Reads the table through the current resources; does nothing once it was read.
    void LoadTable();
    // Uses the given text as the table (tools and tests that have no resource folder).
    void LoadTableFromText(std::string_view text);
    bool IsLoaded() const { return m_loaded; }
    const LocalizationTable& Table() const { return m_table; }

    // Selects the language by its name in the "ID" row; an unknown name selects column 0.
    void SetLanguage(std::string_view name);
    // The column lookups read: the selection of this run, else the stored one (0 when absent).
    int LanguageIndex() const;

    // The key's text in the selected language; none for an empty key, a key the table lacks, or a
    // key without a text in that language.
    std::optional<std::string> GetValue(std::string_view key);

private:
    void Install(LocalizationTable table);

    LocalizationTable m_table;
    bool m_loaded = false;
    bool m_loadTried = false;
    // Set by SetLanguage, so the choice holds for this run even when the store could not keep it.
    std::optional<int> m_selected;
};

} // namespace pv
