/*
 * Copies a fixed set of tuned values from the remote-settings service into the preference store
 * and answers the getters from that store. One table gives each value its key, its kind and two
 * defaults, and an enum in the same order indexes it, so the fetch loop and the getters work from
 * the same rows. Start registers two listeners and then asks for a fetch; the updated listener
 * writes the rows, the completed listener logs the outcome, and OnDestroy removes both.
 */
#include "economy/RemoteSettingProvider.h"

#include "economy/GameDefine.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"

#include <cstddef>
#include <iterator>
#include <string>

namespace pv {
namespace {

const Logger log{"RemoteSettingProvider"};

// One tuned value: its key, whether it is kept as a float, the value stored when a fetch lacks the
// key, and the value the getter answers while the key was never stored.
struct Tuned {
    // The same text names the value in the service and in the store.
    const char* key;
    // Picks the Set call used after a fetch, so the getter of a row must match it: StoredFloat
    // where this is true, StoredInt where it is false.
    bool isFloat;
    // Whole numbers are kept as floats too and cast back on use; values as small as the table's
    // 600 survive that exactly.
    float fetched;
    float unset;
    bool logged; // the first five are written to the log after each fetch
};

// Table order is storing order.
enum class Key : std::size_t {
    InterstitalAdStartLevel,
    InterstitalAdStep,
    TurnTableState,
    DailyRewardState,
    TurnTableTimeCount,
    FailRate4,
    FailRate5,
    FailRate6,
    LevelUp5,
    LevelUp6,
    LevelUp7,
    LevelUpDelayStep,
    FailRateLevelCount,
};

// The two defaults can give opposite answers: with nothing stored, level 0 is tested against 1 and
// IsInterstitialVisible is false; after a fetch without the key the stored 0 makes it true.
constexpr Tuned kTuned[] = {
    {GameDefine::InterstitalAdStartLevel, false, 0, 1, true},
    {GameDefine::InterstitalAdStep, false, 0, 1, true},
    {GameDefine::TurnTableState, false, 1, 0, true},
    {GameDefine::DailyRewardState, false, 0, 0, true},
    {GameDefine::TurnTableTimeCount, false, 600, 600, true},
    {GameDefine::FailRate4, true, 0.3f, 0.3f, false},
    {GameDefine::FailRate5, true, 0.3f, 0.3f, false},
    {GameDefine::FailRate6, true, 0.4f, 0.4f, false},
    {GameDefine::LevelUp5, false, 10, 10, false},
    {GameDefine::LevelUp6, false, 50, 50, false},
    {GameDefine::LevelUp7, false, 90, 90, false},
    {GameDefine::LevelUpDelayStep, false, 3, 3, false},
    {GameDefine::FailRateLevelCount, false, 15, 15, false},
};

// The last enumerator is 12, so the table must have 13 rows. This catches a row or key added on
// one side only, but not two rows in swapped order.
static_assert(std::size(kTuned) == static_cast<std::size_t>(Key::FailRateLevelCount) + 1);

// The index is not checked; the matching lengths of enum and table keep it in range.
const Tuned& Of(Key key) {
    return kTuned[static_cast<std::size_t>(key)];
}

int StoredInt(Key key) {
    return PlayerPrefsUtil::GetInt(Of(key).key, static_cast<int>(Of(key).unset));
}

float StoredFloat(Key key) {
    return PlayerPrefsUtil::GetFloat(Of(key).key, Of(key).unset);
}

const char* Word(bool flag) {
    return flag ? "True" : "False";
}

} // namespace

RemoteSettingProvider::RemoteSettingProvider(RemoteSettingsService& service) : m_service(service) {}

void RemoteSettingProvider::Start() {
    // Both listeners are registered before ForceUpdate, so an answer that arrives during that call
    // is still heard. They capture this and must be removed before the component goes.
    m_updatedListener = m_service.AddUpdatedListener([this] { RemoteSettingsUpdated(); });
    m_completedListener =
        m_service.AddCompletedListener([this](const RemoteSettingsCompletion& c) { OnCompleted(c); });
    m_service.ForceUpdate();
    log.Debug("Start ForceUpdate");
}

void RemoteSettingProvider::OnDestroy() {
    // An id of 0 means not registered, so a component that never started removes nothing, nor does
    // a second call.
    if (m_updatedListener != 0) m_service.RemoveListener(m_updatedListener);
    if (m_completedListener != 0) m_service.RemoveListener(m_completedListener);
    m_updatedListener = m_completedListener = 0;
}

void RemoteSettingProvider::RemoteSettingsUpdated() {
    log.Debug("RemoteSettingsUpdated");
    std::string unsaved;
    for (const Tuned& tuned : kTuned) {
        // A key absent from this fetch is written as its fetch default, replacing what an earlier
        // fetch had stored.
        const bool stored =
            tuned.isFloat ? PlayerPrefsUtil::SetFloat(tuned.key, m_service.GetFloat(tuned.key, tuned.fetched))
                          : PlayerPrefsUtil::SetInt(
                                tuned.key, m_service.GetInt(tuned.key, static_cast<int>(tuned.fetched)));
        // A failed write does not stop the loop, so new and old values can stand side by side
        // afterwards. The keys are gathered into one log line.
        if (!stored) unsaved.append(unsaved.empty() ? "" : ", ").append(tuned.key);
        // What the service itself holds, without the fetch default: a missing key shows as 0.
        if (tuned.logged) log.Debug("{} {}", tuned.key, m_service.GetInt(tuned.key));
    }
    // The previous values stay in force for every key that could not be written.
    if (!unsaved.empty()) log.Error("RemoteSettingsUpdated could not store {}", unsaved);
}

void RemoteSettingProvider::OnCompleted(const RemoteSettingsCompletion& completion) const {
    // An empty failure text is what marks success.
    if (completion.failure.empty()) {
        log.Debug("RemoteSettings.Completed {} {} {}", Word(completion.updatedFromServer),
                  Word(completion.settingsChanged), completion.serverResponse);
        return;
    }
    log.Error("RemoteSettings.Completed {} {} {}: {}; keeping the stored values",
              Word(completion.updatedFromServer), Word(completion.settingsChanged), completion.serverResponse,
              completion.failure);
}

bool RemoteSettingProvider::IsInterstitialVisible(int level) {
    // The start level itself counts: with 5 stored, level 5 answers true and level 4 false.
    return level >= StoredInt(Key::InterstitalAdStartLevel);
}

int RemoteSettingProvider::InterstitialStep() {
    // The stored number is returned as it is and can be 0, so a caller must not divide by it
    // unchecked.
    return StoredInt(Key::InterstitalAdStep);
}

bool RemoteSettingProvider::TurnTableState() {
    // Any stored number other than 1 reads as off.
    return StoredInt(Key::TurnTableState) == 1;
}

bool RemoteSettingProvider::DailyReardSate() {
    return StoredInt(Key::DailyRewardState) == 1;
}

int RemoteSettingProvider::TurnTableTimeCount() {
    return StoredInt(Key::TurnTableTimeCount);
}

float RemoteSettingProvider::FailRate4() {
    return StoredFloat(Key::FailRate4);
}

float RemoteSettingProvider::FailRate5() {
    return StoredFloat(Key::FailRate5);
}

float RemoteSettingProvider::FailRate6() {
    return StoredFloat(Key::FailRate6);
}

int RemoteSettingProvider::LevelUp5() {
    return StoredInt(Key::LevelUp5);
}

int RemoteSettingProvider::LevelUp6() {
    return StoredInt(Key::LevelUp6);
}

int RemoteSettingProvider::LevelUp7() {
    return StoredInt(Key::LevelUp7);
}

int RemoteSettingProvider::LevelUpDelayStep() {
    return StoredInt(Key::LevelUpDelayStep);
}

int RemoteSettingProvider::FailRateLevelCount() {
    return StoredInt(Key::FailRateLevelCount);
}

} // namespace pv
