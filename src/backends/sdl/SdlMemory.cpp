#include "backends/sdl/SdlMemory.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace pv {
namespace {

constexpr Logger kLog{"SdlMemory"};

// Below this SDL's allocations go straight to libc: the spare is only ever a texture's pixels.
constexpr std::size_t kSmallestSpare = 1u << 20;
// What SDL adds to a surface's pixels for alignment (SDL_SIMDAlloc: a few hundred bytes at most).
constexpr std::size_t kPadding = 4096;
constexpr std::size_t kPage = 4096;

// How long a spare waits to be taken before it is handed back.
constexpr auto kKeep = std::chrono::seconds(10);

struct Spare {
    enum class State { Idle, Making, Ready };
    std::mutex mutex;
    std::condition_variable changed;
    std::thread maker;
    State state = State::Idle;
    void* block = nullptr; // ready to take
    std::size_t bytes = 0; // what it was made for
    unsigned taken = 0;
    // On the maker's thread: the block, its pages touched, waits to be taken; one left is freed.
    void Make(std::size_t size) {
        auto* made = static_cast<unsigned char*>(std::malloc(size + kPadding));
        if (made)
            for (std::size_t at = 0; at < size + kPadding; at += kPage)
                static_cast<volatile unsigned char*>(made)[at] = 0;
        std::unique_lock<std::mutex> lock(mutex);
        block = made;
        state = State::Ready;
        changed.notify_all();
        if (made) changed.wait_for(lock, kKeep, [&] { return block != made; });
        const bool untaken = made && block == made;
        if (untaken) block = nullptr;
        state = State::Idle;
        changed.notify_all();
        lock.unlock();
        if (untaken) std::free(made);
    }
};

// Never destroyed: SDL may free (and the maker may still wait) while the process ends.
Spare& TheSpare() {
    static Spare* const spare = new Spare;
    return *spare;
}

void* Malloc(std::size_t bytes) {
    if (bytes >= kSmallestSpare)
        if (void* spare = SdlMemory::TakeSpare(bytes)) return spare;
    return std::malloc(bytes);
}
void* Calloc(std::size_t count, std::size_t size) {
    return std::calloc(count, size);
}
void* Realloc(void* block, std::size_t bytes) {
    return std::realloc(block, bytes);
}
void Free(void* block) {
    std::free(block);
}

} // namespace

void SdlMemory::Install() {
    if (SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free) != 0)
        kLog.Error("SDL keeps its own memory functions: {}", SDL_GetError());
}

void SdlMemory::PrepareSpare(std::size_t bytes) {
#ifdef __EMSCRIPTEN__
    (void)bytes; // the page's renderer never grows a texture, and makes no thread for a spare
#else
    if (bytes < kSmallestSpare) return;
    Spare& spare = TheSpare();
    std::unique_lock<std::mutex> lock(spare.mutex);
    // A spare just taken: its maker is on its way out.
    spare.changed.wait(lock, [&] { return spare.state != Spare::State::Ready || spare.block; });
    if (spare.state != Spare::State::Idle) return;
    if (spare.maker.joinable()) spare.maker.join(); // idle: it is past its last lock
    spare.bytes = bytes;
    spare.state = Spare::State::Making;
    spare.maker = std::thread([&spare, bytes] { spare.Make(bytes); });
    kLog.Debug("a spare of {:.1f} MiB is made ready", static_cast<double>(bytes) / (1 << 20));
#endif
}

void* SdlMemory::TakeSpare(std::size_t bytes) {
    Spare& spare = TheSpare();
    std::lock_guard<std::mutex> lock(spare.mutex);
    if (!spare.block || bytes < spare.bytes || bytes > spare.bytes + kPadding) return nullptr;
    void* block = spare.block;
    spare.block = nullptr;
    ++spare.taken;
    spare.changed.notify_all();
    return block;
}

unsigned SdlMemory::SparesTaken() {
    Spare& spare = TheSpare();
    std::lock_guard<std::mutex> lock(spare.mutex);
    return spare.taken;
}

bool SdlMemory::AwaitSpare(std::size_t bytes) {
    Spare& spare = TheSpare();
    std::unique_lock<std::mutex> lock(spare.mutex);
    if (spare.state == Spare::State::Idle || spare.bytes != bytes) return false;
    spare.changed.wait(lock, [&] { return spare.state != Spare::State::Making; });
    return spare.block != nullptr && spare.bytes == bytes;
}

} // namespace pv
