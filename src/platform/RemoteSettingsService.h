#pragma once
// Remotely tuned values: a fetch on request, then reads by key. Listeners run on the main thread.
// Before the first successful fetch every read answers its default.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pv {

struct RemoteSettingsCompletion {
    bool updatedFromServer = false; // the server answered with values that were taken
    bool settingsChanged = false;   // the answer differed from the values held before
    int serverResponse = 0;         // HTTP status of the fetch; 0 without an answer
    std::string failure;            // why the fetch brought no values; empty when it brought them
};

// 0 is "no listener".
using RemoteSettingsListenerId = std::uint64_t;

class RemoteSettingsService {
public:
    virtual ~RemoteSettingsService() = default;

    // Starts a fetch now. When it brings values, "updated" listeners run first; "completed"
    // listeners run at the end of every fetch, also a failed one.
    virtual void ForceUpdate() = 0;

    virtual RemoteSettingsListenerId AddUpdatedListener(std::function<void()> listener) = 0;
    virtual RemoteSettingsListenerId
    AddCompletedListener(std::function<void(const RemoteSettingsCompletion&)> listener) = 0;
    virtual void RemoveListener(RemoteSettingsListenerId listener) = 0;

    virtual bool HasKey(std::string_view key) const = 0;
    // A missing key, or one whose value cannot be read as the asked type, answers the default.
    // Whole numbers also read as floats.
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual bool GetBool(std::string_view key, bool defaultValue = false) const = 0;
};

} // namespace pv
