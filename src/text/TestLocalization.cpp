/*
 * Passes a fixed language name to the LocalizationManager; Start reuses the Chinese click handler
 * for the opening language.
 */
#include "text/TestLocalization.h"

#include "text/LocalizationManager.h"

namespace pv {

void TestLocalization::Start() {
    OnClickChineseBtn();
}

void TestLocalization::OnClickChineseBtn() {
    LocalizationManager::Instance().SetLanguage("Chinese");
}

void TestLocalization::OnClickEnglishBtn() {
    LocalizationManager::Instance().SetLanguage("English");
}

} // namespace pv
