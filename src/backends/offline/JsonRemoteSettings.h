#pragma once
// The part of a remote-settings service that does not care where the values come from: one JSON
// object of key -> value (numbers, bools, strings), the typed reads over it, and the listeners.
// The tuning server and the bundled file both deliver such an object; subclasses fetch the text and
// hand it to Accept, or report why there is none with Fail. Both run the listeners on the calling
// (main) thread.
//
// Reading is strict: text that is not one JSON object changes nothing, and a value is read only as
// its own type (an integer as int and float, an integral float as int, any number as float, a bool
// only as bool, a string only as string); everything else answers the caller's default. Keys whose
// value is an array, an object or null are left out, as if the service lacked them.

#include "platform/RemoteSettingsService.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

class JsonRemoteSettings : public RemoteSettingsService {
public:
    using Values = std::map<std::string, nlohmann::json, std::less<>>;

    RemoteSettingsListenerId AddUpdatedListener(std::function<void()> listener) override;
    RemoteSettingsListenerId
    AddCompletedListener(std::function<void(const RemoteSettingsCompletion&)> listener) override;
    void RemoveListener(RemoteSettingsListenerId listener) override;

    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    bool GetBool(std::string_view key, bool defaultValue = false) const override;

    // The key -> value pairs of `text`, or none with `failure` saying why (never quoting the text).
    static std::optional<Values> Parse(std::string_view text, std::string& failure);

protected:
    // Takes the values of `text` when it is one JSON object: "updated" listeners run, then
    // "completed" ones with `serverResponse`. Otherwise only "completed" runs, with the reason.
    void Accept(std::string_view text, int serverResponse);
    // The fetch brought nothing: "completed" listeners run with the reason.
    void Fail(int serverResponse, std::string failure);

private:
    void Complete(const RemoteSettingsCompletion& completion);
    const nlohmann::json* Find(std::string_view key) const;

    Values m_values;
    RemoteSettingsListenerId m_nextListener = 1;
    std::map<RemoteSettingsListenerId, std::function<void()>> m_updated;
    std::map<RemoteSettingsListenerId, std::function<void(const RemoteSettingsCompletion&)>> m_completed;
};

} // namespace pv
