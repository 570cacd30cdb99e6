#pragma once
// The composition root of the game: picks the backends of this run, owns them, and hands them to
// the game once. Everything the game needs from the world outside lives here and nowhere else.
//
//     auto host = GameHost::Create({.headless = true, .dataFolder = dir, .resourceRoots = {gen, src}});
//     host->GetEngine().RunFor(3.0);
//
// Destroying the host tears the whole game down (scenes first, then the backends they used) and
// takes the injected backends out of the game again, so a second host can start on the same data.

#include "app/DriverHost.h"
#include "backends/offline/ServicesConfig.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pv {

struct GameHostOptions {
    bool headless = false; // offscreen software drawing, no sound device
    int width = 540;       // window or offscreen size in points
    int height = 960;
    std::filesystem::path dataFolder; // already resolved and present
    // Folders searched for resources, first match wins (the generated folder before the source).
    std::vector<std::filesystem::path> resourceRoots;
    bool demo = false; // the toolkit demo instead of the game
    // Headless only: draw a frame only when a picture of it is asked for (QA scripts), which
    // spares the software rasteriser some 10 ms a frame. The canvases still follow the screen.
    bool drawOnDemand = false;
    // Headless only: keep no pixels (neither the pictures' nor a frame's), only their sizes, for a
    // run that takes no pictures; Screenshot then fails.
    bool noPixels = false;
    // Each frame first waits for the resource loader to hand over what it is loading (always when
    // headless): scripted and benchmark runs step frames far faster than real time, and so see the
    // same frames on any machine.
    bool awaitLoads = false;
    // Seeds the house advertisements' fill draws (with a fill between never and always).
    std::uint64_t adSeed = 1;
    // The services file of this run; empty: the bundled config/services.json.
    std::filesystem::path servicesFile;
    // Replaces the services file's advertisement fill (1: always, 0: never).
    std::optional<double> adsFill;
    // False in a browser page, which cannot close itself: the game ignores a request to quit.
    bool canQuit = true;
};

// Run-wide game objects keep what they learnt of the last run (the current scene, an open
// database, loaded tables); a fresh start (a restart, a benchmark round) begins without them.
void ForgetRunWideObjects();

class GameHost final : public DriverHost {
public:
    // Null (with one log line) when the window or the offscreen target cannot be made.
    static std::unique_ptr<GameHost> Create(const GameHostOptions& options);
    ~GameHost() override;
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    Engine& GetEngine() override;
    bool Screenshot(const std::string& file, std::string& error) override;
    nlohmann::json Prefs() const override;
    nlohmann::json ShownAd() const override;
    // The services of this run as read at start-up (with the command line's overrides).
    const ServicesConfig& Services() const;

    // Runs the frame loop of the platform (a window paced to the display, or `frames` fixed steps).
    // Answers false when the window was closed or the run asked to quit.
    struct RunResult {
        std::uint64_t frames = 0;
        double gameSeconds = 0;
        double wallSeconds = 0;
        double medianFrameMs = 0;
        bool ok = true;
    };
    RunResult Run(std::uint64_t frames, bool keepLastFrame);
    // One frame, `seconds` of real time after the last, for a platform whose own loop calls the
    // game (the browser). False once the window closed or the game asked to quit.
    bool Frame(double seconds);
    // A one-line account of the last frame, for the headless summary.
    std::string Describe() const;

    struct Parts;

private:
    explicit GameHost(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m_parts;
};

} // namespace pv
