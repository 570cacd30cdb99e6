/*
 * Fills one table of SDL_mixer function pointers, once per process, and hands out a pointer to it,
 * or null if it is incomplete. The work goes through a single future: OpenInBackground starts it
 * on another thread, while Get starts it deferred if nothing has yet, then waits and keeps the
 * result in a static. The shared once flag lets just one of the two create that future.
 */
#include "backends/sdl/SdlMixer.h"

#include "backends/SharedLibrary.h"

#include <future>
#include <mutex>
#include <type_traits>

namespace pv {
namespace {

struct Loaded {
    SdlMixer mixer;
    std::string error;
    bool complete = false;
};

#ifdef __EMSCRIPTEN__
// The browser build links SDL_mixer into the page: its functions are there from the start.
#define PV_MIXER_FUNCTION(slot, name) slot = &::name
#else
// Makes the name a string to look up: m.Volume with Mix_Volume becomes get(m.Volume,
// "Mix_Volume"), so a local `get` must be in scope.
#define PV_MIXER_FUNCTION(slot, name) get(slot, #name)
#endif

Loaded Load() {
    Loaded out;
    SdlMixer& m = out.mixer;
    bool complete = true;
#ifndef __EMSCRIPTEN__
    // Static, so the library object outlives this call: the pointers in the table lead into it.
    static const SharedLibrary library("libSDL2_mixer-2.0.so.0");
    if (!library.Loaded()) {
        out.error = library.Error();
        return out;
    }
    // The slot's own type picks the function type; one missing name spoils the whole table, though
    // the rest are still looked up.
    const auto get = [&complete](auto& slot, const char* name) {
        slot = library.Function<std::remove_reference_t<decltype(slot)>>(name);
        if (!slot) complete = false;
    };
#endif
    PV_MIXER_FUNCTION(m.OpenAudio, Mix_OpenAudio);
    PV_MIXER_FUNCTION(m.CloseAudio, Mix_CloseAudio);
    PV_MIXER_FUNCTION(m.QuerySpec, Mix_QuerySpec);
    PV_MIXER_FUNCTION(m.AllocateChannels, Mix_AllocateChannels);
    PV_MIXER_FUNCTION(m.LoadWAV_RW, Mix_LoadWAV_RW);
    PV_MIXER_FUNCTION(m.LoadMUS_RW, Mix_LoadMUS_RW);
    PV_MIXER_FUNCTION(m.FreeChunk, Mix_FreeChunk);
    PV_MIXER_FUNCTION(m.FreeMusic, Mix_FreeMusic);
    PV_MIXER_FUNCTION(m.MusicDuration, Mix_MusicDuration);
    PV_MIXER_FUNCTION(m.PlayChannel, Mix_PlayChannel);
    PV_MIXER_FUNCTION(m.PlayMusic, Mix_PlayMusic);
    PV_MIXER_FUNCTION(m.FadeInMusic, Mix_FadeInMusic);
    PV_MIXER_FUNCTION(m.Volume, Mix_Volume);
    PV_MIXER_FUNCTION(m.VolumeMusic, Mix_VolumeMusic);
    PV_MIXER_FUNCTION(m.Pause, Mix_Pause);
    PV_MIXER_FUNCTION(m.Resume, Mix_Resume);
    PV_MIXER_FUNCTION(m.PauseMusic, Mix_PauseMusic);
    PV_MIXER_FUNCTION(m.ResumeMusic, Mix_ResumeMusic);
    PV_MIXER_FUNCTION(m.Playing, Mix_Playing);
    PV_MIXER_FUNCTION(m.PlayingMusic, Mix_PlayingMusic);
    PV_MIXER_FUNCTION(m.HaltChannel, Mix_HaltChannel);
    PV_MIXER_FUNCTION(m.HaltMusic, Mix_HaltMusic);
    PV_MIXER_FUNCTION(m.RegisterEffect, Mix_RegisterEffect);
    PV_MIXER_FUNCTION(m.UnregisterAllEffects, Mix_UnregisterAllEffects);
    out.complete = complete;
    if (!complete) out.error = "libSDL2_mixer-2.0.so.0 lacks a function the sound device needs";
    return out;
}

std::future<Loaded>& Opening() {
    static std::future<Loaded> opening;
    return opening;
}

std::once_flag g_opening;

} // namespace

void SdlMixer::OpenInBackground() {
    std::call_once(g_opening, [] { Opening() = std::async(std::launch::async, Load); });
}

const SdlMixer* SdlMixer::Get(std::string* error) {
    // Whoever comes first starts the opening; every caller waits for the one result.
    static const Loaded loaded = [] {
        // Deferred, Load runs inside get() below, on the calling thread. A future yields its
        // result only once, so that call belongs in this one-time initialiser.
        std::call_once(g_opening, [] { Opening() = std::async(std::launch::deferred, Load); });
        return Opening().get();
    }();
    // On success `error` is left as it was.
    if (!loaded.complete && error) *error = loaded.error;
    return loaded.complete ? &loaded.mixer : nullptr;
}

} // namespace pv
