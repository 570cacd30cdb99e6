#pragma once
// The functions of SDL_mixer the sound device uses, from the library opened the first time they are
// asked for: a headless run never loads SDL_mixer and the dozen codec libraries behind it (some
// 5 to 10 ms of every start before main).
//
//     if (const SdlMixer* mix = SdlMixer::Get()) mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024);

#include <SDL_mixer.h>

#include <string>

namespace pv {

struct SdlMixer {
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::Mix_LoadMUS_RW) LoadMUS_RW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&::Mix_MusicDuration) MusicDuration = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&::Mix_FadeInMusic) FadeInMusic = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_VolumeMusic) VolumeMusic = nullptr;
    decltype(&::Mix_Pause) Pause = nullptr;
    decltype(&::Mix_Resume) Resume = nullptr;
    decltype(&::Mix_PauseMusic) PauseMusic = nullptr;
    decltype(&::Mix_ResumeMusic) ResumeMusic = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&::Mix_RegisterEffect) RegisterEffect = nullptr;
    decltype(&::Mix_UnregisterAllEffects) UnregisterAllEffects = nullptr;

    // The library's functions, loaded once for the run (thread-safe); null when it or one of the
    // functions is missing, with the reason in `error`.
    static const SdlMixer* Get(std::string* error = nullptr);
    // Starts opening the library on a thread of its own, so that a sound device made a little later
    // (after the window) finds it open instead of waiting for it; Get() waits for that thread.
    static void OpenInBackground();
};

} // namespace pv
