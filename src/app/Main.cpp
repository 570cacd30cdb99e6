// The game program: picks the backends for this run (a desktop window, or offscreen software
// rendering without display and sound), wires them into the engine, and shows the demo scene.

#include "app/DemoScene.h"
#include "backends/headless/DirectoryResourceFiles.h"
#include "backends/headless/SilentAudioDevice.h"
#include "backends/sdl/SdlAudioDevice.h"
#include "backends/sdl/SdlFontLocator.h"
#include "backends/sdl/SdlFontRasterizer.h"
#include "backends/sdl/SdlImageDecoder.h"
#include "backends/sdl/SdlPlatform.h"
#include "backends/sdl/SdlRenderer.h"
#include "backends/sdl/SdlWindow.h"
#include "engine/base/DataFolder.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextureAtlas.h"
#include "engine/res/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Screen.h"

#include <SDL.h>
#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#ifndef PV_RESOURCE_DIR
#define PV_RESOURCE_DIR "assets"
#endif

namespace {

using namespace pv;

const Logger log{"Plumvale"};

constexpr const char* kUsage = R"(usage: plumvale [options]
  --headless          draw offscreen with the software renderer (no display or sound needed)
  --frames N          run N frames, then exit (headless default: 180, about 3 s)
  --screenshot FILE   write the last frame to FILE as a PNG picture
  --seed N            seed the random source; runs with the same seed show the same
  --data-dir DIR      keep the player's data in DIR (default $XDG_DATA_HOME/plumvale)
  --size WxH          window or offscreen size in points (default 540x960)
  --help              show this and exit
)";

struct Options {
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::string screenshot;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> dataDir;
    int width = 540, height = 960;
    bool help = false;
};

bool ParseNumber(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseSize(std::string_view text, int& w, int& h) {
    const auto x = text.find('x');
    std::uint64_t a = 0, b = 0;
    if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), a) ||
        !ParseNumber(text.substr(x + 1), b))
        return false;
    if (a < 64 || b < 64 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Answers an error text, empty when the arguments are good.
std::string Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> inlineValue;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        auto value = [&](std::string_view& out) {
            if (inlineValue) return out = *inlineValue, true;
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--headless" && !inlineValue) {
            o.headless = true;
        } else if (arg == "--frames") {
            std::uint64_t n = 0;
            if (!value(v) || !ParseNumber(v, n) || n == 0)
                return "--frames needs a number of frames (1 or more)";
            o.frames = n;
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) return "--screenshot needs a file name";
            o.screenshot = std::string(v);
        } else if (arg == "--seed") {
            std::uint64_t n = 0;
            if (!value(v) || !ParseNumber(v, n)) return "--seed needs a whole number";
            o.seed = n;
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) return "--data-dir needs a folder";
            o.dataDir = std::string(v);
        } else if (arg == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height))
                return "--size needs WIDTHxHEIGHT, each 64 to 8192";
        } else {
            return fmt::format("unknown option '{}'", std::string(arg));
        }
    }
    return {};
}

std::filesystem::path ResourceRoot() {
    // Next to the program when it is installed, else the source tree's assets.
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path installed = std::filesystem::path(base) / "assets";
        SDL_free(base);
        std::error_code ec;
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return PV_RESOURCE_DIR;
}

int Run(const Options& options) {
    const DataFolderResult data = DataFolder::Resolve(options.dataDir);
    if (!data) return 1; // the data folder said why
    Random::Shared().Seed(options.seed ? *options.seed : std::random_device{}());

    auto engine = std::make_unique<Engine>();

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlRenderer> offscreen;
    if (options.headless) {
        offscreen = SdlRenderer::Offscreen(options.width, options.height);
        if (!offscreen) return 1;
        const Vec2 size{static_cast<float>(options.width), static_cast<float>(options.height)};
        Screen::SetSize(size, size);
    } else {
        window = SdlWindow::Open(*engine, {"Plumvale", options.width, options.height, false});
        if (!window) {
            std::fprintf(stderr, "plumvale: no window could be opened; --headless runs without a display\n");
            return 1;
        }
    }
    SdlRenderer& renderer = window ? window->Renderer() : *offscreen;

    std::unique_ptr<AudioDevice> audio;
    if (options.headless)
        audio = std::make_unique<SilentAudioDevice>();
    else
        audio = std::make_unique<SdlAudioDevice>();
    SdlImageDecoder decoder;
    SdlFontRasterizer rasterizer;

    const std::filesystem::path resourceRoot = ResourceRoot();
    DirectoryResourceFiles files(resourceRoot);
    Resources resources(files);
    resources.SetImageDecoder(&decoder);
    resources.SetRenderer(&renderer);
    resources.SetAudioDevice(audio.get());
    resources.SetMainThreadQueue(&engine->Queue());
    Resources::SetCurrent(&resources);

    TextureAtlas atlas(&renderer);
    GlyphAtlas glyphs(rasterizer, atlas);
    std::vector<std::string> faces;
    for (const auto& path :
         SdlFontLocator(resourceRoot / "Fonts")
             .FindFaces({{"DejaVuSans.ttf", "DejaVu Sans"}, {"wqy-microhei.ttc", "WenQuanYi Micro Hei"}}))
        faces.push_back(path.string());
    auto font = Font::Create(glyphs, "Main", faces);

    SdlPlatform host({"com.plumvale.game", "0.1.0", data.Path}, window.get());
    SceneRenderer scene(renderer);
    scene.SetWhiteSprite(atlas.White());
    scene.SetClearColor({16, 10, 24, 255});
    engine->SetRenderer([&scene] { scene.Render(); });

    RegisterDemoScene(engine->Scenes(), {atlas, font, Random::Shared(), host, *audio});
    engine->Scenes().LoadScene(kDemoScene);

    // The scene's nodes hold pictures, fonts and players of the objects above: they go first.
    struct EngineGoesFirst {
        std::unique_ptr<Engine>& engine;
        ~EngineGoesFirst() {
            engine.reset();
            Resources::SetCurrent(nullptr);
        }
    } engineGoesFirst{engine};

    const std::uint64_t frames = options.frames ? *options.frames : options.headless ? 180 : 0;
    const bool keepEveryFrame = window && !options.screenshot.empty() && frames == 0;
    renderer.SetKeepFrames(keepEveryFrame);
    const SdlRunStats run = host.Run(*engine, frames, [&](std::uint64_t frame) {
        if (window && !options.screenshot.empty() && frames > 0 && frame + 1 == frames)
            renderer.SetKeepFrames(true);
    });

    bool ok = true;
    if (!options.screenshot.empty()) {
        auto frame = renderer.ReadPixels();
        if (!frame) {
            std::fprintf(stderr, "plumvale: no frame to write to %s\n", options.screenshot.c_str());
            ok = false;
        } else {
            ok = SdlImageDecoder::WritePng(*frame, options.screenshot);
        }
    }

    const PixelSize out = renderer.OutputSize();
    const std::string summary = fmt::format(
        "{} frames ({:.2f} s of game time) at {} x {} pixels{} in {:.2f} s; median frame {:.2f} ms, "
        "slowest {:.2f} ms; {} draw calls in the last frame{}",
        run.frames, run.gameSeconds, out.width, out.height, renderer.IsSoftware() ? ", software raster" : "",
        run.wallSeconds, run.medianFrameMs, run.slowestFrameMs, scene.LastFrame().drawCalls,
        ok && !options.screenshot.empty() ? "; screenshot " + options.screenshot : std::string());
    if (options.headless)
        std::printf("plumvale: %s\n", summary.c_str());
    else
        log.Debug("{}", summary);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    const std::string error = Parse(argc, argv, options);
    if (!error.empty()) {
        std::fprintf(stderr, "plumvale: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const int code = Run(options);
    SDL_Quit();
    return code;
}
