/*
 * Turns resource keys into text, bytes, pictures, textures and sounds by trying each key with the
 * extensions of its kind. Async loads become jobs in two lanes, one thread for sounds and three
 * for pictures; a worker reads and decodes, then posts a closure that runs the caller's callback
 * on the main thread. m_jobsMutex guards the lanes, m_running and m_stopping. The texture cache
 * and the list of waiting callbacks have no lock, so the texture calls must stay on the thread
 * that runs the posted closures.
 */
#include "engine/res/Resources.h"

#include "engine/base/Log.h"
#include "engine/res/ResourcePath.h"
#include "engine/scene/Engine.h"
#include "engine/time/MainThreadQueue.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace pv {
namespace {

constexpr Logger kLog{"Resources"};

// The order in these lists is the search order: with both "a.json" and "a.txt" present, the text
// key "a" finds the first.
constexpr std::array<std::string_view, 4> kTextExtensions{".json", ".txt", ".csv", ".bytes"};
constexpr std::array<std::string_view, 3> kTextureExtensions{".png", ".jpg", ".jpeg"};
constexpr std::array<std::string_view, 3> kSoundExtensions{".wav", ".ogg", ".mp3"};

// Enough to decode the loading screen's pictures in parallel without crowding out the main thread.
constexpr unsigned kPictureWorkers = 3;

std::vector<std::string_view> Extensions(ResourceKind kind) {
    std::vector<std::string_view> out;
    auto add = [&out](const auto& list) { out.insert(out.end(), list.begin(), list.end()); };
    switch (kind) {
    case ResourceKind::Text:
        add(kTextExtensions);
        break;
    case ResourceKind::Texture:
        add(kTextureExtensions);
        break;
    case ResourceKind::Sound:
        add(kSoundExtensions);
        break;
    // Raw bytes may come from a file of any kind, so all ten extensions are tried, text ones
    // first.
    case ResourceKind::Bytes:
        add(kTextExtensions);
        add(kTextureExtensions);
        add(kSoundExtensions);
        break;
    }
    return out;
}

// Text and bytes keys may name a file exactly, whatever its extension; textures and sounds need
// one from their own list.
bool AllowsBareKey(ResourceKind kind) {
    return kind == ResourceKind::Text || kind == ResourceKind::Bytes;
}

const char* KindName(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Text:
        return "text";
    case ResourceKind::Bytes:
        return "bytes";
    case ResourceKind::Texture:
        return "texture";
    case ResourceKind::Sound:
        return "sound";
    }
    return "resource";
}

// One lookup, one log line at most: refused keys and misses say so here and nowhere else.
std::optional<std::string> LocateIn(const ResourceFiles& files, ResourceKind kind, std::string_view key) {
    // An accepted key yields at least its extended names, so an empty list can only mean a refused
    // key.
    const std::vector<std::string> candidates = Resources::Candidates(kind, key);
    if (candidates.empty()) {
        kLog.Error("refused {} key '{}': not a path inside the resource root", KindName(kind), key);
        return std::nullopt;
    }
    for (const auto& path : candidates)
        if (files.Exists(path)) return path;
    kLog.Error("no {} resource '{}'", KindName(kind), key);
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> FindIn(const ResourceFiles& files, ResourceKind kind,
                                                std::string_view key) {
    const auto path = LocateIn(files, kind, key);
    if (!path) return std::nullopt;
    // Existing and being readable are separate questions, so a file that was found can still fail
    // here and gets its own log line.
    auto bytes = files.Read(*path);
    if (!bytes) kLog.Error("{} resource '{}' could not be read", KindName(kind), *path);
    return bytes;
}

// Stands in until the composition root sets the real resources, so early callers get "none".
class NoResourceFiles final : public ResourceFiles {
public:
    std::optional<std::vector<std::uint8_t>> Read(std::string_view) const override { return std::nullopt; }
    bool Exists(std::string_view) const override { return false; }
    std::vector<std::string> List(std::string_view) const override { return {}; }
};

Resources* g_current = nullptr;

} // namespace

// Remembers the constructing thread as the main one; LoadImage compares against it to count and
// time decodes there.
Resources::Resources(const ResourceFiles& files) : m_files(files), m_mainThread(std::this_thread::get_id()) {}

// Queued jobs are thrown away and their callbacks do not run. A job already running finishes
// first, because a worker looks at m_stopping only between jobs, and the joins wait for it before
// the members go.
Resources::~Resources() {
    std::size_t dropped = 0;
    {
        std::lock_guard lock(m_jobsMutex);
        // Set under the lock: otherwise a worker that has just checked the flag but is not yet
        // asleep could miss the wake-up and the join would hang.
        m_stopping = true;
        for (auto& jobs : m_jobs) {
            dropped += jobs.size();
            jobs.clear();
        }
    }
    m_jobsReady.notify_all();
    // WaitForLoads also wakes on stopping, so nobody stays blocked on jobs that were dropped.
    m_jobsDone.notify_all();
    if (m_soundWorker.joinable()) m_soundWorker.join();
    for (auto& worker : m_pictureWorkers)
        worker.join();
    if (dropped) kLog.Debug("dropped {} loads at shut-down", dropped);
    // This destroys textures through m_renderer, so a renderer that is still set must be alive
    // here.
    ClearTextureCache();
    if (g_current == this) g_current = nullptr;
}

Resources& Resources::Current() {
    if (g_current) return *g_current;
    static const NoResourceFiles noFiles;
    static Resources empty(noFiles);
    // A static initialiser runs once, so the error is logged on the first such call and not on
    // every load.
    static const bool warned = [] {
        kLog.Error("no resources are set up; every load answers none");
        return true;
    }();
    (void)warned;
    return empty;
}

Resources* Resources::TryCurrent() {
    return g_current;
}

void Resources::SetCurrent(Resources* resources) {
    g_current = resources;
}

void Resources::SetRenderer(Renderer* renderer) {
    if (renderer == m_renderer) return;
    // Has to come before the assignment: the cached textures belong to the old renderer and must
    // be destroyed by it.
    ClearTextureCache();
    m_renderer = renderer;
}

// Extended names come first and the key as written last. The texture key "Icons/a.png" gives
// "Icons/a.png.png", "Icons/a.png.jpg", "Icons/a.png.jpeg" and then "Icons/a.png"; "Icons/a.xml"
// gives only the three extended names. An unsafe key gives none.
std::vector<std::string> Resources::Candidates(ResourceKind kind, std::string_view key) {
    if (!ResourcePath::IsSafe(key)) return {};
    const std::vector<std::string_view> extensions = Extensions(kind);
    std::vector<std::string> out;
    out.reserve(extensions.size() + 1);
    for (auto ext : extensions)
        out.push_back(std::string(key).append(ext));
    const std::string_view own = ResourcePath::Extension(key);
    const bool ownMatches =
        !own.empty() && std::find(extensions.begin(), extensions.end(), own) != extensions.end();
    if (AllowsBareKey(kind) || ownMatches) out.emplace_back(key);
    return out;
}

std::optional<std::vector<std::uint8_t>> Resources::Find(ResourceKind kind, std::string_view key) const {
    return FindIn(m_files, kind, key);
}

std::optional<std::string> Resources::LoadText(std::string_view key) const {
    auto bytes = Find(ResourceKind::Text, key);
    if (!bytes) return std::nullopt;
    std::size_t start = 0;
    // Skips a UTF-8 byte order mark, which a parser would otherwise meet as three stray bytes
    // before the text.
    if (bytes->size() >= 3 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF) start = 3;
    return std::string(bytes->begin() + static_cast<std::ptrdiff_t>(start), bytes->end());
}

// Asks the files directly instead of going through LocateIn, so a miss or a refused key is a quiet
// false.
bool Resources::HasText(std::string_view key) const {
    for (const auto& path : Candidates(ResourceKind::Text, key))
        if (m_files.Exists(path)) return true;
    return false;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view key) const {
    return Find(ResourceKind::Bytes, key);
}

std::optional<RgbaImage> Resources::LoadImage(std::string_view key) const {
    if (!m_decoder) {
        kLog.Error("cannot decode '{}': no image decoder is set", key);
        return std::nullopt;
    }
    auto bytes = Find(ResourceKind::Texture, key);
    if (!bytes) return std::nullopt;
    const bool onMainThread = std::this_thread::get_id() == m_mainThread;
    using WallClock = std::chrono::steady_clock;
    const auto start = WallClock::now();
    // Picture workers get here at the same time, so the decoder has to stand concurrent Decode
    // calls.
    auto image = m_decoder->Decode(*bytes);
    // Changed on the main thread only, so it needs no lock. Failed decodes count too.
    if (onMainThread) ++m_mainThreadDecodes;
    if (!image || !image->Valid()) {
        kLog.Error("texture '{}' is not a picture the decoder reads", key);
        return std::nullopt;
    }
    if (onMainThread)
        kLog.Debug("'{}' decoded on the main thread in {:.1f} ms", key,
                   std::chrono::duration<double, std::milli>(WallClock::now() - start).count());
    return image;
}

TextureHandle Resources::MakeTexture(std::string_view key, const RgbaImage& image) {
    // A blocking LoadTexture can cache the key while an async load of it is still under way; the
    // later image is then dropped and everyone shares one texture.
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second;
    auto texture = std::make_shared<Texture>();
    texture->m_key = std::string(key);
    texture->m_width = image.width;
    texture->m_height = image.height;
    if (m_renderer) {
        texture->m_id = m_renderer->CreateTexture(image.width, image.height, image.pixels.data());
        // A refused texture is not cached, so the next request tries again.
        if (texture->m_id == 0) {
            kLog.Error("the renderer refused texture '{}' ({} x {})", key, image.width, image.height);
            return nullptr;
        }
    }
    m_textures.emplace(texture->m_key, texture);
    return texture;
}

// `prepare` runs only when this call starts the decode. A cached texture, a load already under way
// or a missing decoder leaves it unused. For a cached texture `done` runs before this returns.
void Resources::LoadTextureAsync(std::string_view key, std::function<RgbaImage(RgbaImage)> prepare,
                                 std::function<void(TextureHandle)> done) {
    if (auto it = m_textures.find(key); it != m_textures.end()) {
        if (done) done(it->second);
        return;
    }
    if (!m_decoder) {
        if (done) done(LoadTexture(key));
        return;
    }
    // A picture already on its way is not decoded a second time alongside: the asker waits for it.
    // (Asked under another frame loop, the first load may never be delivered: it starts afresh.)
    MainThreadQueue* queue = DeliveryQueue();
    auto [waiting, first] = m_textureWaiters.try_emplace(std::string(key));
    if (!first && waiting->second.queue == queue) {
        waiting->second.done.push_back(std::move(done));
        return;
    }
    // The entry must be in place before QueueImage: without a queue that call loads and delivers
    // before it returns, and the delivery looks for its waiters here.
    waiting->second = {queue, {std::move(done)}};
    // Textures go to the front of the lane, ahead of LoadImageAsync's pictures; among themselves
    // the latest request goes first.
    QueueImage(
        key, std::move(prepare),
        [this, name = std::string(key)](std::optional<RgbaImage> image) {
            TextureHandle texture = image ? MakeTexture(name, *image) : nullptr;
            // Taken out of the map before the callbacks run, so one that asks for the same key
            // again cannot change the list being walked.
            auto node = m_textureWaiters.extract(name);
            // When two loads of a key were under way, the first delivery takes the waiters and the
            // second finds none.
            if (node.empty()) return;
            for (auto& callback : node.mapped().done)
                if (callback) callback(texture);
        },
        true);
}

TextureHandle Resources::LoadTexture(std::string_view key) {
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second;
    if (m_decoder) {
        // Does not wait for an async load of the same key but decodes its own copy.
        auto image = LoadImage(key);
        if (!image) return nullptr;
        return MakeTexture(key, *image);
    }
    // Without a decoder the handle carries just its key, and only if the file exists.
    auto texture = std::make_shared<Texture>();
    texture->m_key = std::string(key);
    if (!LocateIn(m_files, ResourceKind::Texture, key)) {
        return nullptr;
    }
    m_textures.emplace(texture->m_key, texture);
    return texture;
}

// Works only from its arguments, so it can run on the sound worker as well as on the caller's
// thread; the device must therefore accept LoadClipFrom from that worker. Without a device the
// sound has its bytes but no clip and still counts as loaded.
SoundHandle Resources::MakeSound(const ResourceFiles& files, AudioDevice* device, std::string_view key) {
    auto bytes = FindIn(files, ResourceKind::Sound, key);
    if (!bytes) return nullptr;
    auto sound = std::make_shared<Sound>();
    sound->key = std::string(key);
    sound->name = std::string(ResourcePath::Name(key));
    sound->bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
    if (device) {
        sound->clip = device->LoadClipFrom(sound->name, sound->bytes);
        if (!sound->clip) {
            kLog.Error("sound '{}' is not a clip the audio device plays", key);
            return nullptr;
        }
    }
    return sound;
}

// Sounds are not cached here: each call reads the file and makes a new one.
SoundHandle Resources::LoadSound(std::string_view key) const {
    return MakeSound(m_files, m_audio, key);
}

// A queue set directly wins over the current engine's; null means there is no frame loop to
// deliver on.
MainThreadQueue* Resources::DeliveryQueue() const {
    if (m_queue) return m_queue;
    Engine* engine = Engine::TryCurrent();
    return engine ? &engine->Queue() : nullptr;
}

void Resources::Enqueue(Lane lane, Job job, bool first) {
    {
        std::lock_guard lock(m_jobsMutex);
        auto& jobs = m_jobs[static_cast<int>(lane)];
        if (first)
            jobs.push_front(std::move(job));
        else
            jobs.push_back(std::move(job));
        // Threads start with their lane's first job. Holding the lock keeps two callers from both
        // starting them, and a new worker waits until the job is in and the lock is free.
        if (lane == Lane::Sound && !m_soundWorker.joinable())
            m_soundWorker = std::thread([this] { WorkerLoop(Lane::Sound); });
        if (lane == Lane::Picture && m_pictureWorkers.empty())
            for (unsigned i = 0; i < kPictureWorkers; ++i)
                m_pictureWorkers.emplace_back([this] { WorkerLoop(Lane::Picture); });
    }
    // Every worker waits on the one condition: wake them all, the right lane takes the job.
    m_jobsReady.notify_all();
}

// Returns once the results are posted, not once their callbacks have run. It must not be called
// from inside a job: that job counts as running, so it would wait for itself.
void Resources::WaitForLoads() {
    std::unique_lock lock(m_jobsMutex);
    m_jobsDone.wait(
        lock, [this] { return m_stopping || (m_running == 0 && m_jobs[0].empty() && m_jobs[1].empty()); });
}

bool Resources::Loading() const {
    std::lock_guard lock(m_jobsMutex);
    return m_running > 0 || !m_jobs[0].empty() || !m_jobs[1].empty();
}

void Resources::LoadSoundAsync(std::string_view key, std::function<void(SoundHandle)> done) {
    MainThreadQueue* queue = DeliveryQueue();
    if (!queue) {
        // Without a frame loop there is no later frame to deliver on; answer now rather than never.
        kLog.Error("no main-thread queue to deliver sound '{}'; loading it at once", key);
        SoundHandle sound = LoadSound(key);
        if (done) done(std::move(sound));
        return;
    }
    // The device is picked now, so changing it later does not affect a sound already queued.
    AudioDevice* device = m_audio;
    std::string name(key);
    // The outer closure loads on the worker; the one it returns carries the result and runs `done`
    // on the main thread, with null if the load failed.
    Enqueue(Lane::Sound, Job{name,
                             [this, device, name, done = std::move(done)]() mutable -> std::function<void()> {
                                 SoundHandle sound = MakeSound(m_files, device, name);
                                 return [done = std::move(done), sound = std::move(sound)]() mutable {
                                     if (done) done(std::move(sound));
                                 };
                             },
                             queue->GetPoster()});
}

// Joins the back of the lane and shares nothing: asking twice for one key decodes it twice.
void Resources::LoadImageAsync(std::string_view key, std::function<RgbaImage(RgbaImage)> prepare,
                               std::function<void(std::optional<RgbaImage>)> done) {
    QueueImage(key, std::move(prepare), std::move(done), false);
}

void Resources::QueueImage(std::string_view key, std::function<RgbaImage(RgbaImage)> prepare,
                           std::function<void(std::optional<RgbaImage>)> done, bool first) {
    std::string name(key);
    // The same work on either thread: read, decode, prepare.
    auto load = [this, name, prepare = std::move(prepare)]() {
        auto image = LoadImage(name);
        if (image && prepare) image = prepare(std::move(*image));
        return image;
    };
    MainThreadQueue* queue = DeliveryQueue();
    if (!queue) {
        kLog.Error("no main-thread queue to deliver picture '{}'; loading it at once", key);
        if (done) done(load());
        return;
    }
    // load() fills a capture of the returned closure, so it runs when the worker builds that
    // closure; the main thread receives only the finished image.
    Enqueue(Lane::Picture,
            Job{name,
                [load = std::move(load), done = std::move(done)]() mutable -> std::function<void()> {
                    return [done = std::move(done), image = load()]() mutable {
                        if (done) done(std::move(image));
                    };
                },
                queue->GetPoster()},
            first);
}

void Resources::WorkerLoop(Lane lane) {
    auto& jobs = m_jobs[static_cast<int>(lane)];
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_jobsMutex);
            m_jobsReady.wait(lock, [this, &jobs] { return m_stopping || !jobs.empty(); });
            // Stopping wins over jobs still in the lane.
            if (m_stopping) return;
            job = std::move(jobs.front());
            jobs.pop_front();
            // Raised under the same lock as the pop, so Loading never sees a moment when the job
            // is neither queued nor running.
            ++m_running;
        }
        // Runs without the lock, so other workers can decode and callers can enqueue meanwhile.
        std::function<void()> deliver = job.work();
        // Posted before m_running drops, so when WaitForLoads returns normally the closures are
        // already with their queue.
        const bool delivered = job.queue.Post(std::move(deliver));
        if (!delivered) kLog.Debug("'{}' loaded after its frame loop ended; dropped", job.key);
        {
            std::lock_guard lock(m_jobsMutex);
            --m_running;
        }
        m_jobsDone.notify_all();
    }
}

void Resources::ClearTextureCache() {
    for (auto& [key, texture] : m_textures) {
        if (m_renderer && texture->m_id != 0) m_renderer->DestroyTexture(texture->m_id);
        // Handles still held elsewhere share this object, so clearing the id keeps them from
        // naming a destroyed texture.
        texture->m_id = 0;
    }
    m_textures.clear();
}

} // namespace pv
