#pragma once
// The game's sounds, synthesised from the recipes: short effects from a handful of voices (FM bell,
// marimba, plucked string, blip, tick, noise whoosh, soft pad), and the background music, a gentle
// major-key loop of bass, pad, marimba arpeggio and a bell melody with a little room reverb.
//
// Every note fades in and out over a few milliseconds, so nothing clicks; each sound is normalised to
// its recipe's peak, so nothing clips. The music is rendered with its ringing tail folded back onto
// its start, so it loops without a seam.

#include "assets/AssetRecipes.h"

#include <cstdint>
#include <vector>

namespace pv::assets {

class SoundSynth {
public:
    static constexpr int kEffectRate = 44100;

    // Mono samples in [-1, 1].
    static std::vector<float> Render(const SoundRecipe& sound, int sampleRate);
    static std::vector<float> RenderMusic(const MusicRecipe& music);

    // Mixes one note (its repeats ignored) into `out`, growing it as needed. `seed` feeds the voices
    // that use noise.
    static void AddNote(std::vector<float>& out, int sampleRate, const NoteRecipe& note, std::uint64_t seed);
    // Scales the samples so the loudest one is `peak`; silence stays silent.
    static void Normalise(std::vector<float>& samples, float peak);
};

} // namespace pv::assets
