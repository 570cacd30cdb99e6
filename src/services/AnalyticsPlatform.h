#pragma once
// One analytics service as AnalyticsManager sees it: a component on the manager's own object that
// hands the game's events to its SDK. The manager calls the adapters in a fixed order and guards
// every call, so an adapter may throw: that costs only its own copy of the event.

#include "engine/scene/Component.h"
#include "platform/AnalyticsSdk.h"
#include "services/AnalyticsEvents.h"

#include <string>
#include <string_view>
#include <variant>

namespace pv {

// An event's named values in the order the caller gives them.
using AnalyticsParams = AnalyticsParameters;

// "12", "True", "2.5": a value in its ordinary text form.
std::string AnalyticsValueText(const AnalyticsValue& value);

class AnalyticsPlatform : public Component {
public:
    // `sdk` may be null (tests and tools without analytics): the adapter then sends nothing.
    explicit AnalyticsPlatform(AnalyticsSdk* sdk) : m_sdk(sdk) {}

    virtual void Init() {}
    virtual void Destory() {}
    virtual void SendEvent(AnalyticsEvents eventType) = 0;
    virtual void SendEvent(AnalyticsEvents eventType, const AnalyticsParams& parameters) = 0;
    virtual void SendEvent(const std::string& eventType, const AnalyticsParams& parameters) = 0;
    virtual void SendUnlockAchievementEvent(const std::string& /*description*/) {}
    virtual void SendAchieveLevelEvent(const std::string& /*level*/) {}
    virtual void SendOneDayRetain() {}
    virtual void UserProperty(const std::string& /*name*/, const std::string& /*value*/) {}

protected:
    AnalyticsSdk* Sdk() const { return m_sdk; }
    // Calls `use` with the parameters with every value as text, for services that take text only;
    // parameters that are all text already are handed on without a copy.
    template <class Use> static void AsText(const AnalyticsParams& parameters, const Use& use) {
        for (const auto& entry : parameters)
            if (!std::holds_alternative<std::string>(entry.second)) {
                use(TextCopy(parameters));
                return;
            }
        use(parameters);
    }

private:
    static AnalyticsParams TextCopy(const AnalyticsParams& parameters);

    AnalyticsSdk* m_sdk;
};

} // namespace pv
