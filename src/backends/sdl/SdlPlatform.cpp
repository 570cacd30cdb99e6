#include "backends/sdl/SdlPlatform.h"

#include "backends/sdl/SdlWindow.h"
#include "engine/base/Log.h"
#include "engine/base/PrivateFiles.h"
#include "engine/scene/Engine.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/ui/Screen.h"

#include <SDL.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <system_error>

namespace pv {
namespace {

const Logger log{"SdlPlatform"};

using WallClock = std::chrono::steady_clock;

bool IsUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : std::isxdigit(static_cast<unsigned char>(s[i])) == 0) return false;
    }
    return true;
}

// A version 4 (random) UUID in its 8-4-4-4-12 form.
std::string RandomUuid() {
    std::random_device random;
    std::uint8_t bytes[16];
    for (std::size_t i = 0; i < 16; i += 4) {
        const std::uint32_t word = random();
        for (std::size_t k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
        id.push_back(hex[bytes[i] >> 4]);
        id.push_back(hex[bytes[i] & 0xF]);
    }
    return id;
}

bool IsDeviceId(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

std::string Scheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// Worker threads wake a sleeping loop with an event of this type (0 until the first windowed run).
std::atomic<Uint32> g_wakeEvent{0};

void WakeLoop() {
    const Uint32 type = g_wakeEvent.load();
    if (type == 0) return;
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

// The longest the loop sleeps with nothing scheduled: a component that watches the clock in its
// Update still sees a frame a second.
constexpr double kLongestSleep = 1.0;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    if (values.size() % 2 == 1) return *mid;
    return (*mid + *std::max_element(values.begin(), mid)) / 2;
}

} // namespace

SdlPlatform::SdlPlatform(SdlPlatformOptions options, SdlWindow* window)
    : m_options(std::move(options)), m_window(window) {
    m_deviceId = LoadOrMakeDeviceId();
}

std::string SdlPlatform::LoadOrMakeDeviceId() const {
    const auto path =
        m_options.dataFolder.empty() ? std::filesystem::path() : m_options.dataFolder / "device_id";
    if (!path.empty()) {
        std::ifstream in(path, std::ios::binary);
        std::string text(4096, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (auto stored = ReadDeviceId(text)) return *stored;
    }
    // A desktop has no id meant for apps; a random UUID kept with the player's data is stable and
    // says nothing about the machine.
    const std::string id = RandomUuid();
    if (path.empty()) return id;
    // Only the player may read it: it stands for the advertising identifier.
    std::error_code ec;
    if (!PrivateFiles::WriteAtomically(path, id + "\n", ec))
        log.Error("device id not kept in {}: {}", m_options.dataFolder.string(), ec.message());
    return id;
}

std::optional<std::string> SdlPlatform::ReadDeviceId(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string stored;
    // Ids of 32 hexadecimal digits come from installs older than the UUID form; they are kept.
    if (in >> stored && (IsUuid(stored) || IsDeviceId(stored))) return stored;
    return std::nullopt;
}

bool SdlPlatform::RequestAdvertisingId(
    std::function<void(const std::string&, bool, const std::string&)> done) {
    // A desktop has no advertising identifier: the answer is an empty one, on a later frame.
    if (!done) return false;
    return m_options.answers.Post([done = std::move(done)] { done({}, false, {}); });
}

std::string SdlPlatform::LanguageName(const std::string& code) {
    static const std::map<std::string, std::string> names{
        {"af", "Afrikaans"},
        {"ar", "Arabic"},
        {"eu", "Basque"},
        {"be", "Belarusian"},
        {"bg", "Bulgarian"},
        {"ca", "Catalan"},
        {"zh", "Chinese"},
        {"cs", "Czech"},
        {"da", "Danish"},
        {"nl", "Dutch"},
        {"en", "English"},
        {"et", "Estonian"},
        {"fo", "Faroese"},
        {"fi", "Finnish"},
        {"fr", "French"},
        {"de", "German"},
        {"el", "Greek"},
        {"he", "Hebrew"},
        {"iw", "Hebrew"},
        {"hi", "Hindi"},
        {"hu", "Hungarian"},
        {"is", "Icelandic"},
        {"id", "Indonesian"},
        {"in", "Indonesian"},
        {"it", "Italian"},
        {"ja", "Japanese"},
        {"ko", "Korean"},
        {"lv", "Latvian"},
        {"lt", "Lithuanian"},
        {"no", "Norwegian"},
        {"nb", "Norwegian"},
        {"nn", "Norwegian"},
        {"pl", "Polish"},
        {"pt", "Portuguese"},
        {"ro", "Romanian"},
        {"ru", "Russian"},
        {"sr", "SerboCroatian"},
        {"hr", "SerboCroatian"},
        {"sh", "SerboCroatian"},
        {"sk", "Slovak"},
        {"sl", "Slovenian"},
        {"es", "Spanish"},
        {"sv", "Swedish"},
        {"th", "Thai"},
        {"tr", "Turkish"},
        {"uk", "Ukrainian"},
        {"vi", "Vietnamese"},
        // The plain C locale is what a system without language settings runs in.
        {"c", "English"},
        {"posix", "English"},
    };
    std::string language;
    for (char c : code) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        language.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    auto it = names.find(language);
    return it == names.end() ? "Unknown" : it->second;
}

std::string SdlPlatform::SystemLanguage() const {
    if (m_options.systemLanguage) return m_options.systemLanguage();
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string name = "English";
    if (locales && locales[0].language) name = LanguageName(locales[0].language);
    SDL_free(locales);
    return name;
}

NetworkReachability SdlPlatform::Reachability() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) ||
            !(i->ifa_flags & IFF_RUNNING))
            continue;
        up = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable;
}

std::string SdlPlatform::PlatformName() const {
    const std::string sdl = SDL_GetPlatform();
    if (sdl == "Mac OS X") return "Mac";
    if (sdl == "iOS") return "IPhone";
    if (sdl == "Emscripten") return "Web";
    return sdl; // "Linux", "Windows", "Android"
}

void SdlPlatform::OpenUrl(const std::string& url) {
    // Only what a browser or mail program should see; the address itself may carry ids, so it is not logged.
    const std::string scheme = Scheme(url);
    if (scheme != "http" && scheme != "https" && scheme != "mailto") {
        log.Error("refused to open an address with scheme '{}'", scheme);
        return;
    }
    if (!m_options.opensLinks) {
        log.Debug("a run without a window opens no browser: a {} address was not opened", scheme);
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) log.Error("cannot open a {} address: {}", scheme, SDL_GetError());
}

void SdlPlatform::Quit() {
    if (!m_options.canQuit) {
        log.Debug("quit asked for where the game cannot close itself; it goes on");
        return;
    }
    m_quit = true;
}

void SdlPlatform::SetVSyncCount(int) {
    // The game asks for 0 along with its own frame rate; the desktop paces by that rate and still
    // presents in step with the display: frames are drawn only when something changed, never torn.
    if (m_window) m_window->Renderer().SetVSync(true);
}

SdlRunStats SdlPlatform::Run(Engine& engine, std::uint64_t maxFrames,
                             const std::function<void(std::uint64_t)>& beforeFrame) {
    SdlRunStats stats;
    std::vector<double> work;
    if (m_window) {
        if (g_wakeEvent.load() == 0) {
            const Uint32 type = SDL_RegisterEvents(1);
            if (type != static_cast<Uint32>(-1)) g_wakeEvent.store(type);
        }
        MainThreadQueue::SetWakeHook(&WakeLoop);
    }
    const auto start = WallClock::now();
    auto last = start;
    auto deadline = start;
    constexpr float kFixedStep = 1.0f / 60.0f;
    bool wasHidden = false;
    constexpr int kLongAwake = 600;
    int awakeUndrawn = 0;
    for (std::uint64_t frame = 0; maxFrames == 0 || frame < maxFrames; ++frame) {
        // Nothing to show and nothing due: sleep until an event, a worker's result or the next
        // timed wait (game time goes on by the whole sleep in the next frame).
        bool slept = false;
        if (m_window && frame > 0 && !m_quit) {
            const double idle = engine.IdleSeconds(kLongestSleep);
            // Awake for long without drawing anything: say once what keeps the loop going.
            awakeUndrawn = idle > 0 || engine.LastFrameDrawn() ? 0 : awakeUndrawn + 1;
            if (awakeUndrawn == kLongAwake)
                log.Debug("awake without drawing for {} frames: {}", kLongAwake, engine.BusyReason());
            if (idle > 0) {
                const auto ms = static_cast<int>(std::ceil(idle * 1000.0));
                SDL_WaitEventTimeout(nullptr, ms);
                slept = true;
                ++stats.sleeps;
            }
        }
        if (m_window && !m_window->PumpEvents()) {
            stats.windowClosed = true;
            break;
        }
        if (m_quit) break;
        if (m_window) {
            const bool hidden = m_window->Hidden();
            if (wasHidden && !hidden) Screen::Expose();
            engine.SetRenderingSuspended(hidden);
            wasHidden = hidden;
        }

        float dt = kFixedStep;
        const auto frameStart = WallClock::now();
        if (m_window && frame > 0) {
            const double real = std::chrono::duration<double>(frameStart - last).count();
            // A stall while things moved is cut short so animations do not jump; a sleep the loop
            // chose is game time that passed, whole.
            dt = static_cast<float>(slept ? std::max(real, 0.0) : std::clamp(real, 0.0, 0.1));
        }
        last = frameStart;

        if (beforeFrame) beforeFrame(frame);
        engine.Tick(dt);
        const auto frameEnd = WallClock::now();
        const double ms = std::chrono::duration<double, std::milli>(frameEnd - frameStart).count();
        work.push_back(ms);
        stats.slowestFrameMs = std::max(stats.slowestFrameMs, ms);
        ++stats.frames;
        if (engine.LastFrameDrawn()) ++stats.framesDrawn;
        stats.gameSeconds += dt;
        if (m_quit) break;

        if (!m_window) continue;
        if (slept) deadline = frameStart;
        // Pacing: a minimised window, or one without focus, needs only a few frames a second. A
        // full-screen advertisement holds the game, not the window: it plays at the full rate.
        int rate = m_targetFrameRate;
        if (engine.ApplicationPaused(Engine::PauseReason::Window) || m_window->Hidden())
            rate = rate > 0 ? std::min(rate, 10) : 10;
        if (rate <= 0) continue;
        const auto period =
            std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(1.0 / rate));
        deadline += period;
        const auto now = WallClock::now();
        if (deadline < now - period) deadline = now; // fell behind: do not rush to catch up
        if (deadline > now)
            SDL_Delay(static_cast<Uint32>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()));
    }
    if (m_window) MainThreadQueue::SetWakeHook(nullptr);
    stats.quitRequested = m_quit;
    stats.wallSeconds = std::chrono::duration<double>(WallClock::now() - start).count();
    stats.medianFrameMs = Median(std::move(work));
    return stats;
}

bool SdlPlatform::Frame(Engine& engine, double seconds) {
    if (m_window) {
        if (!m_window->PumpEvents()) return false;
        const bool hidden = m_window->Hidden();
        if (m_wasHidden && !hidden) Screen::Expose();
        engine.SetRenderingSuspended(hidden);
        m_wasHidden = hidden;
    }
    if (m_quit) return false;
    engine.Tick(static_cast<float>(std::clamp(seconds, 0.0, 0.1)));
    return !m_quit;
}

} // namespace pv
