/*
 * Gives typed access to the preference store: each getter returns the caller's default when the
 * store is absent, the key is missing or the value has the wrong shape. Ints, floats and text use
 * the store's own types, while booleans, dates, lists, decimals and 64-bit integers travel as
 * text. Since the store answers a type mismatch with the default, getters ask a second time with
 * another default to detect it. The store pointer and the record of what was already logged sit in
 * one shared State. SetStore has to come first, or reads give defaults and writes return false.
 */
#include "economy/PlayerPrefsUtil.h"

#include "engine/base/Log.h"
#include "platform/PreferenceStore.h"

#include <charconv>
#include <set>

namespace pv {
namespace {

const Logger log{"PlayerPrefsUtil"};

struct State {
    PreferenceStore* Store = nullptr;
    // Keys already reported as damaged, so a getter asked every frame does not flood the log.
    std::set<std::string, std::less<>> Reported;
    bool ReportedNoStore = false;
};

// Created on first call, so it is ready even for code that runs during static initialisation.
State& Current() {
    static State state;
    return state;
}

// Shortens keys and stored values for the log. A text shorter than the limit comes back whole.
std::string_view Shown(std::string_view text, std::size_t limit = 80) {
    return text.substr(0, limit);
}

// Logs a damaged key once, until SetStore clears the list. An empty `stored` selects the message
// that doesn't quote the value.
void ReportWrongShape(std::string_view key, std::string_view what, std::string_view stored = {}) {
    State& state = Current();
    if (state.Reported.find(key) != state.Reported.end()) return;
    state.Reported.emplace(key);
    if (stored.empty())
        log.Error("{} does not hold {}; reading the default", Shown(key), what);
    else
        log.Error("{} holds '{}', not {}; reading the default", Shown(key), Shown(stored, 32), what);
}

// Writes go nowhere without a store; say so once, not on every write.
PreferenceStore* StoreForWrite(std::string_view key) {
    State& state = Current();
    // One flag serves all keys: the first failed write names its key, and later ones stay silent
    // until SetStore is called again.
    if (!state.Store && !state.ReportedNoStore) {
        state.ReportedNoStore = true;
        log.Error("no preference store: {} and later values are not kept", Shown(key));
    }
    return state.Store;
}

// The text under a key that must be present; nullopt (reported) when it is there but not text.
std::optional<std::string> StoredText(PreferenceStore& store, std::string_view key, std::string_view what) {
    // Asks with two defaults to tell empty text from a number. Real empty text answers empty both
    // times and is returned; a number answers empty and then "x", so it is reported. A missing key
    // would look like a number, which is why callers check HasKey first.
    std::string text = store.GetString(key, {});
    if (text.empty() && !store.GetString(key, "x").empty()) {
        ReportWrongShape(key, what);
        return std::nullopt;
    }
    return text;
}

} // namespace

// The pointer is kept, not owned, so the store must outlive its use here; null detaches it. The
// log records are reset because they describe the previous store's contents.
void PlayerPrefsUtil::SetStore(PreferenceStore* store) {
    State& state = Current();
    state.Store = store;
    state.Reported.clear();
    state.ReportedNoStore = false;
}

PreferenceStore* PlayerPrefsUtil::Store() {
    return Current().Store;
}

// Without a store the answer is false, the same as for a missing key.
bool PlayerPrefsUtil::Exists(std::string_view key) {
    PreferenceStore* store = Store();
    return store && store->HasKey(key);
}

std::string PlayerPrefsUtil::GetString(std::string_view key, std::string_view defalutStr) {
    PreferenceStore* store = Store();
    if (!store) return std::string(defalutStr);
    std::string value = store->GetString(key, defalutStr);
    // The store answers the default for a number under the key too; tell that apart by asking
    // again with another default.
    if (value == defalutStr && store->HasKey(key) &&
        store->GetString(key, defalutStr.empty() ? "x" : "") != value)
        ReportWrongShape(key, "text");
    return value;
}

// Returns false both when there is no store and when the store refuses the write.
bool PlayerPrefsUtil::SetString(std::string_view key, std::string_view value) {
    PreferenceStore* store = StoreForWrite(key);
    return store && store->SetString(key, value);
}

bool PlayerPrefsUtil::GetBool(std::string_view key, bool value) {
    // Only the text "1" is true, so a stored "true" reads as false even if the default is true.
    return GetString(key, value ? "1" : "0") == "1";
}

bool PlayerPrefsUtil::SetBool(std::string_view key, bool value) {
    return SetString(key, value ? "1" : "0");
}

int PlayerPrefsUtil::GetInt(std::string_view key, int defaultNum) {
    PreferenceStore* store = Store();
    if (!store) return defaultNum;
    const int value = store->GetInt(key, defaultNum);
    // With a default of 0, a stored 0 answers 0 to both questions and passes. Text under the key
    // answers 0 and then 1, so it is reported. The second question is asked only when the first
    // answer equals the default, which keeps ordinary reads to one lookup.
    if (value == defaultNum && store->HasKey(key) && store->GetInt(key, defaultNum == 0 ? 1 : 0) != value)
        ReportWrongShape(key, "a whole number");
    return value;
}

bool PlayerPrefsUtil::SetInt(std::string_view key, int value) {
    PreferenceStore* store = StoreForWrite(key);
    return store && store->SetInt(key, value);
}

float PlayerPrefsUtil::GetFloat(std::string_view key, float defaultNum) {
    PreferenceStore* store = Store();
    if (!store) return defaultNum;
    const float value = store->GetFloat(key, defaultNum);
    // Compared bit for bit in spirit: a NaN default never matches, and then nothing is reported.
    if (value == defaultNum && store->HasKey(key) &&
        store->GetFloat(key, defaultNum == 0.0f ? 1.0f : 0.0f) != value)
        ReportWrongShape(key, "a number");
    return value;
}

bool PlayerPrefsUtil::SetFloat(std::string_view key, float value) {
    PreferenceStore* store = StoreForWrite(key);
    return store && store->SetFloat(key, value);
}

DateTime PlayerPrefsUtil::GetDateTime(std::string_view key) {
    // A date that was never stored reads as the start of 1970, so it counts as long past in a
    // comparison with the current time.
    return GetDateTime(key, DateTime::UnixEpoch());
}

DateTime PlayerPrefsUtil::GetDateTime(std::string_view key, DateTime dateTime) {
    PreferenceStore* store = Store();
    // Checked before StoredText, which would take a missing key for a damaged one.
    if (!store || !store->HasKey(key)) return dateTime;
    const auto text = StoredText(*store, key, "a date-time");
    if (!text) return dateTime;
    if (const auto parsed = DateTime::Parse(*text)) return *parsed;
    ReportWrongShape(key, "a date-time", *text);
    return dateTime;
}

// Stamps the key with the current time in UTC, so a change of time zone doesn't shift it.
bool PlayerPrefsUtil::SetDateTime(std::string_view key) {
    return SetDateTime(key, DateTime::UtcNow());
}

bool PlayerPrefsUtil::SetDateTime(std::string_view key, DateTime dateTime) {
    return SetString(key, dateTime.ToText());
}

// Splits the text at each separator, so "a", separator, "b", separator gives a and b. Empty pieces
// are dropped, and a last element without a separator is still read.
std::vector<std::string> PlayerPrefsUtil::GetStringList(std::string_view key) {
    const std::string text = GetString(key, {});
    std::vector<std::string> list;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(s_listSeparator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) list.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return list;
}

bool PlayerPrefsUtil::SetStringList(std::string_view key, const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& element : list) {
        // Checked before anything is written, so a refused list leaves the previous one in the
        // store.
        if (element.find(s_listSeparator) != std::string::npos) {
            log.Error("{}: an element holds a line feed and would split in two; list not stored", Shown(key));
            return false;
        }
        text += element;
        // Follows each element, the last included. An empty element leaves two separators in a row
        // and is lost on reading: a, "", b comes back as a, b. An empty list is stored as empty
        // text.
        text += s_listSeparator;
    }
    return SetString(key, text);
}

// Kept as text because a float would round the amount. Text that doesn't parse, including empty
// text, is reported and gives the default.
Decimal PlayerPrefsUtil::GetDecimal(std::string_view key, const Decimal& defaultValue) {
    PreferenceStore* store = Store();
    if (!store || !store->HasKey(key)) return defaultValue;
    const auto text = StoredText(*store, key, "an amount");
    if (!text) return defaultValue;
    if (const auto parsed = Decimal::Parse(*text)) return *parsed;
    ReportWrongShape(key, "an amount", *text);
    return defaultValue;
}

bool PlayerPrefsUtil::SetDecimal(std::string_view key, const Decimal& value) {
    return SetString(key, value.ToString());
}

// Stored as text since the store's ints are narrower. A key written with SetInt is therefore
// reported here as the wrong shape; pair this with SetInt64.
std::int64_t PlayerPrefsUtil::GetInt64(std::string_view key, std::int64_t defaultValue) {
    PreferenceStore* store = Store();
    if (!store || !store->HasKey(key)) return defaultValue;
    const auto text = StoredText(*store, key, "a whole number");
    if (!text) return defaultValue;
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    // The whole text must be one number: "12abc" stops early, a leading space or plus sign is an
    // error, and so is a value too large for 64 bits. Each gives the default.
    if (error == std::errc{} && stop == end && !text->empty()) return value;
    ReportWrongShape(key, "a whole number", *text);
    return defaultValue;
}

bool PlayerPrefsUtil::SetInt64(std::string_view key, std::int64_t value) {
    return SetString(key, std::to_string(value));
}

bool PlayerPrefsUtil::Clear() {
    // The words stand in for a key in the log line when there is no store; DeleteAll itself takes
    // none.
    PreferenceStore* store = StoreForWrite("every key");
    return store && store->DeleteAll();
}

} // namespace pv
