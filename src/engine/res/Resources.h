#pragma once
// Resources by key: the game asks for "Levels/Level0", "Sounds/click" or "Textures/CardIcon/0/1" and
// the kind of resource picks the file extension:
//   text     .json .txt .csv .bytes, or the key as it is
//   texture  .png .jpg .jpeg
//   sound    .wav .ogg .mp3
//   bytes    any of the above, or the key as it is
// Extensions are tried in that order; a key that already ends in one of its kind's extensions
// ("Textures/Background/bg_2.jpg") also matches its file exactly.
//
// A key that would leave the resource root (absolute, "..", backslashes) is refused, and a missing or
// undecodable resource answers none; each costs one log line, never a crash.
//
// Pictures are decoded through the ImageDecoder and uploaded through the Renderer when those are
// set; decoded textures are cached by key. Sounds become clips of the AudioDevice when one is set.
// Set the backends at start-up, before the first load.
//
//     Resources resources(files);          // files: a ResourceFiles over the resource root
//     resources.SetImageDecoder(&decoder);
//     Resources::SetCurrent(&resources);
//     auto level = Resources::Current().LoadText("Levels/Level0");
//     Resources::Current().LoadSoundAsync("Sounds/bg_music", [](SoundHandle s) { ... });

#include "engine/time/MainThreadQueue.h"
#include "platform/AudioDevice.h"
#include "platform/ImageDecoder.h"
#include "platform/Renderer.h"
#include "platform/ResourceFiles.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pv {

// A picture loaded by key. Width and height are 0 when no decoder was set (headless runs that never
// look at pixels); the id is 0 when no renderer was set or after the cache released the texture.
class Texture {
public:
    const std::string& Key() const { return m_key; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TextureId Id() const { return m_id; }

private:
    friend class Resources;
    std::string m_key;
    int m_width = 0;
    int m_height = 0;
    TextureId m_id = 0;
};
using TextureHandle = std::shared_ptr<const Texture>;

struct Sound {
    std::string key;
    std::string name;                                       // the key's last segment: "click"
    std::shared_ptr<const std::vector<std::uint8_t>> bytes; // the file as read
    std::shared_ptr<SoundClip> clip;                        // null when no audio device was set
};
using SoundHandle = std::shared_ptr<const Sound>;

enum class ResourceKind { Text, Bytes, Texture, Sound };

class Resources {
public:
    explicit Resources(const ResourceFiles& files);
    // Waits for the sound load in progress; loads still waiting are dropped. Releases the textures it
    // uploaded.
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The resources the game loads from. Before the composition root sets one, an empty set that
    // answers none to everything (after one log line).
    static Resources& Current();
    static Resources* TryCurrent();
    static void SetCurrent(Resources* resources);

    void SetImageDecoder(const ImageDecoder* decoder) { m_decoder = decoder; }
    // Changing the renderer releases the cached textures from the old one first. The renderer must
    // outlive this object, or be unset (releasing its textures) before it goes.
    void SetRenderer(Renderer* renderer);
    void SetAudioDevice(AudioDevice* device) { m_audio = device; }
    // Where async results go; unset, the queue of the engine current at the time of the request.
    // A result whose queue is gone by the time it is ready is dropped.
    void SetMainThreadQueue(MainThreadQueue* queue) { m_queue = queue; }

    // Text without a leading UTF-8 byte-order mark.
    std::optional<std::string> LoadText(std::string_view key) const;
    // Whether LoadText would find `key`, without a log line when it would not: for callers to
    // whom a missing text is an ordinary answer (numbered files past the last one).
    bool HasText(std::string_view key) const;
    // Names of the files and folders directly inside a resource folder, sorted (none: empty).
    std::vector<std::string> List(std::string_view folder) const { return m_files.List(folder); }
    std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view key) const;
    // Decoded pixels without an upload (for atlas packing); none without a decoder.
    std::optional<RgbaImage> LoadImage(std::string_view key) const;
    TextureHandle LoadTexture(std::string_view key);
    // The texture of a picture decoded already (cached under `key`); null when the renderer refuses it.
    TextureHandle MakeTexture(std::string_view key, const RgbaImage& image);
    SoundHandle LoadSound(std::string_view key) const;
    // Reads and decodes on a worker thread; `done` runs on the main thread at the start of a later
    // frame with the sound or null. Sounds load one after another in the order asked.
    void LoadSoundAsync(std::string_view key, std::function<void(SoundHandle)> done);
    // Reads and decodes a picture on one of the picture workers (a few, so a screenful of pictures
    // decodes in parallel), then passes it through `prepare` there (when given: shrinking, for
    // instance); `done` runs on the main thread at the start of a later frame with the picture, or
    // none when it is missing or does not decode (one log line). Pictures arrive in the order they
    // are ready, not the order asked. Without a frame loop the picture is loaded at once. The
    // decoder must be safe to call from several threads at once.
    void LoadImageAsync(std::string_view key, std::function<RgbaImage(RgbaImage)> prepare,
                        std::function<void(std::optional<RgbaImage>)> done);

    // A texture whose picture is read, decoded and passed through `prepare` on the worker, ahead of
    // the loads already waiting (a picture the screen shows now); only the upload happens on the
    // main thread, where `done` then runs with the texture (cached under the
    // key like LoadTexture's) or null. A key already cached answers from the cache on delivery; a key
    // already on its way is decoded once, and `done` runs with the others when it arrives.
    void LoadTextureAsync(std::string_view key, std::function<RgbaImage(RgbaImage)> prepare,
                          std::function<void(TextureHandle)> done);

    // Blocks until every load asked for so far has been handed to its main-thread queue (the results
    // then run at the start of the next frame). For scripted runs, which step frames far faster than
    // real time: a script then plays the same however fast the machine decodes.
    void WaitForLoads();
    // Whether a load asked for is still being read or decoded (its result not yet handed over).
    bool Loading() const;
    // Pictures decoded on the thread that made these resources (the main thread), so far: each one
    // held up a frame, or the start before the first one. Every such decode also logs one line.
    std::size_t MainThreadDecodes() const { return m_mainThreadDecodes; }

    // Releases every cached texture (handles given out keep their size; their id becomes 0).
    void ClearTextureCache();
    std::size_t CachedTextureCount() const { return m_textures.size(); }

    // The file names a key may have for a kind, in the order they are tried (none for a refused key).
    static std::vector<std::string> Candidates(ResourceKind kind, std::string_view key);

private:
    // Work for the loader's thread: `work` runs there and answers what the main thread then runs.
    struct Job {
        std::string key;
        std::function<std::function<void()>()> work;
        MainThreadQueue::Poster queue;
    };
    // The queue that async results go to; null when there is no frame loop to deliver on.
    MainThreadQueue* DeliveryQueue() const;
    // Sounds go to the one ordered lane; pictures to the picture lane, served by several workers.
    enum class Lane { Sound, Picture };
    void Enqueue(Lane lane, Job job, bool first = false);
    void QueueImage(std::string_view key, std::function<RgbaImage(RgbaImage)> prepare,
                    std::function<void(std::optional<RgbaImage>)> done, bool first);

    std::optional<std::vector<std::uint8_t>> Find(ResourceKind kind, std::string_view key) const;
    static SoundHandle MakeSound(const ResourceFiles& files, AudioDevice* device, std::string_view key);
    void WorkerLoop(Lane lane);

    const ResourceFiles& m_files;
    const ImageDecoder* m_decoder = nullptr;
    Renderer* m_renderer = nullptr;
    AudioDevice* m_audio = nullptr;
    MainThreadQueue* m_queue = nullptr;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> m_textures;
    // Textures on their way from LoadTextureAsync, with whoever waits for them.
    struct TextureWait {
        MainThreadQueue* queue = nullptr; // where the load delivers
        std::vector<std::function<void(TextureHandle)>> done;
    };
    std::map<std::string, TextureWait, std::less<>> m_textureWaiters;

    std::thread::id m_mainThread;
    mutable std::size_t m_mainThreadDecodes = 0;

    mutable std::mutex m_jobsMutex;
    std::condition_variable m_jobsReady;
    std::condition_variable m_jobsDone; // a job finished: for WaitForLoads
    std::deque<Job> m_jobs[2];          // by lane
    std::size_t m_running = 0;          // jobs taken by a worker and not yet handed over
    bool m_stopping = false;
    // Started by the first async load of their lane.
    std::thread m_soundWorker;
    std::vector<std::thread> m_pictureWorkers;
};

} // namespace pv
