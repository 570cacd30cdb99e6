#include "backends/offline/JsonRemoteSettings.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace pv {

std::optional<JsonRemoteSettings::Values> JsonRemoteSettings::Parse(std::string_view text,
                                                                    std::string& failure) {
    // Every error of the JSON library is malformed input, not only its parse_error: a number past
    // what a double holds ({"FailRate4": 1e999}) is an out_of_range, and a server can send that.
    // The exceptions' own messages quote the text they choked on; the position is enough.
    try {
        const nlohmann::json root = nlohmann::json::parse(text.begin(), text.end());
        if (!root.is_object()) {
            failure = std::string("expected a JSON object, got ") + root.type_name();
            return std::nullopt;
        }
        Values values;
        // Arrays, objects and nulls could never be read as any of the four types: left out.
        for (const auto& [key, value] : root.items())
            if (value.is_primitive() && !value.is_null() && !value.is_binary()) values.emplace(key, value);
        return values;
    } catch (const nlohmann::json::parse_error& e) {
        failure = "malformed JSON at byte " + std::to_string(e.byte);
    } catch (const nlohmann::json::exception& e) {
        failure = "malformed JSON (error " + std::to_string(e.id) + ")";
    }
    return std::nullopt;
}

void JsonRemoteSettings::Accept(std::string_view text, int serverResponse) {
    std::string failure;
    auto values = Parse(text, failure);
    if (!values) {
        Fail(serverResponse, std::move(failure));
        return;
    }
    RemoteSettingsCompletion completion;
    completion.updatedFromServer = true;
    completion.settingsChanged = *values != m_values;
    completion.serverResponse = serverResponse;
    m_values = std::move(*values);

    // A listener may remove another one while they run; the removed one is skipped.
    std::vector<RemoteSettingsListenerId> ids;
    for (const auto& entry : m_updated)
        ids.push_back(entry.first);
    for (const auto id : ids) {
        const auto it = m_updated.find(id);
        if (it == m_updated.end()) continue;
        auto listener = it->second; // survives its own removal during the call
        if (listener) listener();
    }
    Complete(completion);
}

void JsonRemoteSettings::Fail(int serverResponse, std::string failure) {
    RemoteSettingsCompletion completion;
    completion.serverResponse = serverResponse;
    completion.failure = std::move(failure);
    Complete(completion);
}

void JsonRemoteSettings::Complete(const RemoteSettingsCompletion& completion) {
    std::vector<RemoteSettingsListenerId> ids;
    for (const auto& entry : m_completed)
        ids.push_back(entry.first);
    for (const auto id : ids) {
        const auto it = m_completed.find(id);
        if (it == m_completed.end()) continue;
        auto listener = it->second;
        if (listener) listener(completion);
    }
}

RemoteSettingsListenerId JsonRemoteSettings::AddUpdatedListener(std::function<void()> listener) {
    const auto id = m_nextListener++;
    m_updated.emplace(id, std::move(listener));
    return id;
}

RemoteSettingsListenerId
JsonRemoteSettings::AddCompletedListener(std::function<void(const RemoteSettingsCompletion&)> listener) {
    const auto id = m_nextListener++;
    m_completed.emplace(id, std::move(listener));
    return id;
}

void JsonRemoteSettings::RemoveListener(RemoteSettingsListenerId listener) {
    m_updated.erase(listener);
    m_completed.erase(listener);
}

const nlohmann::json* JsonRemoteSettings::Find(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

bool JsonRemoteSettings::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

int JsonRemoteSettings::GetInt(std::string_view key, int defaultValue) const {
    const nlohmann::json* value = Find(key);
    if (!value) return defaultValue;
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        return n <= static_cast<std::uint64_t>(kMax) ? static_cast<int>(n) : defaultValue;
    }
    if (value->is_number_integer()) {
        const auto n = value->get<std::int64_t>();
        return n >= kMin && n <= kMax ? static_cast<int>(n) : defaultValue;
    }
    if (value->is_number_float()) {
        // 600.0 is a whole number as far as the tuner meant it; 0.5 seconds of cooldown is not.
        const double d = value->get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && d >= kMin && d <= kMax) return static_cast<int>(d);
    }
    return defaultValue;
}

float JsonRemoteSettings::GetFloat(std::string_view key, float defaultValue) const {
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_number()) return defaultValue;
    const auto f = static_cast<float>(value->get<double>());
    return std::isfinite(f) ? f : defaultValue;
}

std::string JsonRemoteSettings::GetString(std::string_view key, std::string_view defaultValue) const {
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_string()) return std::string(defaultValue);
    return value->get<std::string>();
}

bool JsonRemoteSettings::GetBool(std::string_view key, bool defaultValue) const {
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_boolean()) return defaultValue;
    return value->get<bool>();
}

} // namespace pv
