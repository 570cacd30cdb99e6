#pragma once
// An install-attribution SDK in the shape of Kochava: started once with the app's GUID, it finds out
// where the install came from and reports the result as JSON text. Callbacks run on the main thread.

#include <functional>
#include <string>

namespace pv {

// The vendor's standard events the game sends; they carry no data.
enum class AttributionEvent { AdClick, AdView, Achievement };

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;

    // Registers the listener before Start so no result is missed. It runs once per result with the
    // attribution text; the same text stays readable through Attribution().
    virtual void SetAttributionListener(std::function<void(const std::string& attributionJson)> listener) = 0;
    virtual void Start(const std::string& appGuid) = 0;
    // The attribution text the SDK holds (also from an earlier run); empty while there is none.
    virtual std::string Attribution() const = 0;
    // The SDK's own identifier of this device.
    virtual std::string DeviceId() const = 0;
    virtual void SendEvent(AttributionEvent event) = 0;
};

} // namespace pv
