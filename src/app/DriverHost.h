#pragma once
// What the scripted QA driver needs from the running game besides the engine: a picture of the
// current frame and the player's preferences. The composition root provides it; tests may give
// a smaller one.

#include <nlohmann/json.hpp>

#include <string>

namespace pv {

class Engine;

class DriverHost {
public:
    virtual ~DriverHost() = default;
    virtual Engine& GetEngine() = 0;
    // Writes the current frame as a PNG picture; false with the reason in `error`.
    virtual bool Screenshot(const std::string& file, std::string& error) = 0;
    // Every preference key with its value.
    virtual nlohmann::json Prefs() const = 0;
    // The advertisement on screen: {"showing": null | "interstitial" | "rewarded", "secondsLeft": n}.
    virtual nlohmann::json ShownAd() const { return {{"showing", nullptr}, {"secondsLeft", 0}}; }
};

} // namespace pv
