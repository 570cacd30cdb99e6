/*
 * Renders sound and music recipes into single-channel float samples. Render and RenderMusic turn a
 * recipe into single notes, and AddNote adds each one into a shared buffer that grows as needed.
 * Sums may go past the wanted peak, so Normalise runs last. Music is first folded to its exact
 * loop length and then sent through Room, which relies on the buffer being a closed loop.
 * Randomness comes from hashed seeds, so a recipe renders the same way each time.
 */
#include "assets/SoundSynth.h"

#include "assets/NoiseHash.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pv::assets {
namespace {

constexpr float kTwoPi = 6.28318530718f;

float Noise(std::uint64_t seed, std::uint64_t i) {
    return Hash01(seed, i) * 2.0f - 1.0f;
}

// Next() returns the value before scaling it, so the first sample gets the full starting value.
struct Decay {
    float value, factor;
    float Next() {
        const float v = value;
        value *= factor;
        return v;
    }
};

// Short fades at both ends of every note.
float EdgeFade(float t, float length, float attack) {
    const float in = attack > 0 ? std::min(t / attack, 1.0f) : 1.0f;
    // Times are in seconds: the last 6 ms ramp down to zero so that the cut-off does not click.
    const float out = std::clamp((length - t) / 0.006f, 0.0f, 1.0f);
    return in * out;
}

// A small Schroeder reverb (four combs into two all-passes), run over the loop twice so its tail at
// the end of the loop is already sounding at the start.
std::vector<float> Room(const std::vector<float>& dry, int rate, float wet) {
    // The delay lengths below are in samples at 44100 Hz; at 22050 Hz the 1557 comb becomes 778,
    // which keeps the echo times the same.
    const float scale = static_cast<float>(rate) / 44100.0f;
    const std::array<int, 4> combLengths = {1557, 1617, 1491, 1422};
    const std::array<int, 2> allLengths = {556, 441};
    std::array<std::vector<float>, 4> combs;
    std::array<std::vector<float>, 2> alls;
    for (std::size_t i = 0; i < combs.size(); ++i)
        combs[i].assign(static_cast<std::size_t>(static_cast<float>(combLengths[i]) * scale), 0.0f);
    for (std::size_t i = 0; i < alls.size(); ++i)
        alls[i].assign(static_cast<std::size_t>(static_cast<float>(allLengths[i]) * scale), 0.0f);
    std::array<std::size_t, 4> ci{};
    std::array<std::size_t, 2> ai{};
    std::array<float, 4> damp{};
    std::vector<float> out(dry.size());
    // The first pass only fills the delay lines and the filter state; the second starts from that
    // ringing state and writes the output.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t n = 0; n < dry.size(); ++n) {
            const float x = dry[n] * 0.25f;
            float sum = 0;
            for (std::size_t k = 0; k < combs.size(); ++k) {
                float& cell = combs[k][ci[k]];
                // The old cell is read before it is overwritten. Its low-passed copy feeds back at
                // 0.8, so echoes lose treble as they fade, and the loop gain stays below one.
                damp[k] = cell * 0.65f + damp[k] * 0.35f;
                sum += cell;
                cell = x + damp[k] * 0.8f;
                ci[k] = (ci[k] + 1) % combs[k].size();
            }
            for (std::size_t k = 0; k < alls.size(); ++k) {
                float& cell = alls[k][ai[k]];
                const float y = cell - sum * 0.5f;
                cell = sum + cell * 0.5f;
                sum = y;
                ai[k] = (ai[k] + 1) % alls[k].size();
            }
            if (pass == 1) out[n] = dry[n] + sum * wet;
        }
    }
    return out;
}

} // namespace

// Plays one note only: repeats, spacing and steps in the recipe are ignored here and must already
// be expanded by the caller. Samples are added, not replaced, so notes may overlap and come in any
// order. The seed matters only to the voices that draw noise: Pluck, Tick and Whoosh.
void SoundSynth::AddNote(std::vector<float>& out, int rate, const NoteRecipe& note, std::uint64_t seed) {
    const float sr = static_cast<float>(rate);
    const auto start = static_cast<std::size_t>(std::lround(note.at * sr));
    const auto count = static_cast<std::size_t>(std::lround(note.length * sr));
    if (out.size() < start + count) out.resize(start + count, 0.0f);
    const float len = note.length;
    // Exponential decays as per-sample factors, so the inner loop needs no exp() or pow().
    const auto decay = [sr](float perSecond) { return Decay{1.0f, std::exp(-perSecond / sr)}; };
    // The glide is in semitones over the whole note: 12 doubles the pitch by the end, in equal
    // ratios per sample.
    Decay glide{note.hz, std::pow(2.0f, note.glide / 12.0f / (len * sr))};
    // Since exp(-4.6) is about 0.01, the default envelope falls to one per cent by the end of the
    // note, whatever its length. The other two run at fixed rates per second, for parts that fade
    // on their own.
    Decay a = decay(4.6f / len), b = decay(1.0f), c = decay(1.0f);
    switch (note.voice) {
    case Voice::Bell:
        b = decay(9.0f), c = decay(22.0f);
        break;
    case Voice::Marimba:
        b = decay(30.0f), c = decay(80.0f);
        break;
    case Voice::Pluck:
        a = decay(2.0f / len);
        break;
    case Voice::Blip:
        a = decay(3.0f / len);
        break;
    case Voice::Tick:
        a = decay(1.0f / (len * 0.3f)), b = decay(320.0f);
        break;
    case Voice::Whoosh:
    case Voice::Pad:
        break;
    }
    float phase = 0;
    // Voice state: the plucked string's loop, the whoosh's filter.
    std::vector<float> string;
    float low = 0, band = 0, prevNoise = 0;
    if (note.voice == Voice::Pluck) {
        // One lap of the loop is one period, so 441 Hz at 44100 Hz needs 100 cells. At least two
        // are kept so that a cell has a neighbour to average with.
        string.resize(std::max<std::size_t>(2, static_cast<std::size_t>(sr / note.hz)));
        float prev = 0;
        for (std::size_t i = 0; i < string.size(); ++i) {
            // Averaging with the previous value softens the noise, for a less harsh pluck.
            prev = 0.5f * (prev + Noise(seed, i));
            string[i] = prev;
        }
    }
    for (std::size_t n = 0; n < count; ++n) {
        const float t = static_cast<float>(n) / sr;
        const float hz = glide.Next();
        phase += kTwoPi * hz / sr;
        // Taking off whole turns keeps the phase small enough for float precision in long notes.
        if (phase > 1000.0f * kTwoPi) phase -= 1000.0f * kTwoPi;
        const float ea = a.Next(), eb = b.Next(), ec = c.Next();
        float y = 0;
        switch (note.voice) {
        case Voice::Bell: {
            // Modulation depth falls from 1.55 towards 0.25, so the strike is bright and the ring
            // mellows.
            const float index = 1.3f * eb + 0.25f;
            y = std::sin(phase + index * std::sin(4.0f * phase)) * ea + 0.18f * std::sin(5.43f * phase) * ec;
            y *= EdgeFade(t, len, 0.002f);
            break;
        }
        case Voice::Marimba: {
            // The two overtones die much faster than the fundamental, leaving a short knock and
            // then a nearly pure tone.
            y = std::sin(phase) + 0.4f * std::sin(4.0f * phase) * eb + 0.1f * std::sin(9.2f * phase) * ec;
            y *= ea * EdgeFade(t, len, 0.0015f);
            break;
        }
        case Voice::Pluck: {
            const std::size_t i = n % string.size();
            const float next = string[(i + 1) % string.size()];
            y = string[i];
            // Each lap averages neighbours and loses a little level, so high partials fade first.
            // The pitch is set by the loop length alone, so a glide has no effect on this voice.
            string[i] = 0.5f * (string[i] + next) * 0.996f;
            y *= EdgeFade(t, len, 0.001f) * ea;
            break;
        }
        case Voice::Blip: {
            y = (std::sin(phase) + 0.15f * std::sin(2.0f * phase)) * ea;
            y *= EdgeFade(t, len, 0.003f);
            break;
        }
        case Voice::Tick: {
            const float noise = Noise(seed, n);
            // The difference between neighbouring noise samples removes the lows and leaves a
            // sharp click.
            const float click = (noise - prevNoise) * 0.5f;
            prevNoise = noise;
            y = click * eb + 0.8f * std::sin(phase) * ea;
            y *= EdgeFade(t, len, 0.0003f);
            break;
        }
        case Voice::Whoosh: {
            // A state-variable band-pass over white noise, its centre following the glide.
            const float f = 2.0f * std::sin(kTwoPi * 0.5f * std::min(hz, sr * 0.2f) / sr);
            const float x = Noise(seed, n);
            // The order matters: low uses the previous band, high uses the new low, and only then
            // does band move on.
            low += f * band;
            const float high = x - low - 0.6f * band;
            band += f * high;
            const float shape = std::sin(3.14159265f * t / len);
            y = band * 1.6f * shape * shape;
            break;
        }
        case Voice::Pad: {
            // Neither ramp takes more than a third of the note, so they cannot overlap: a 0.6 s
            // note rises for 0.2 s, holds for 0.2 s and falls for 0.2 s.
            const float attack = std::min(0.35f, len / 3.0f);
            const float release = std::min(0.45f, len / 3.0f);
            const float env = std::min({t / attack, 1.0f, (len - t) / release});
            // Copies detuned by 0.35 per cent either way beat slowly against the main tone and
            // thicken it.
            y = (std::sin(phase) + std::sin(phase * 1.0035f) + std::sin(phase * 0.9965f)) / 3.0f +
                0.25f * std::sin(2.0f * phase);
            y *= std::max(env, 0.0f);
            break;
        }
        }
        out[start + n] += y * note.level;
    }
}

void SoundSynth::Normalise(std::vector<float>& samples, float peak) {
    float loudest = 0;
    for (const float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    // Silence is left as it is, which also avoids dividing by zero.
    if (loudest <= 0.0f) return;
    const float gain = peak / loudest;
    for (float& s : samples)
        s *= gain;
}

std::vector<float> SoundSynth::Render(const SoundRecipe& sound, int rate) {
    std::vector<float> out;
    // The seed comes from the name, so renaming a sound changes its noise. It also moves on after
    // each recipe note, giving the next one different noise.
    std::uint64_t seed = 1;
    for (const char c : sound.name)
        seed = seed * 131u + static_cast<unsigned char>(c);
    for (const NoteRecipe& note : sound.notes) {
        float at = note.at;
        for (int k = 0; k < note.count; ++k) {
            NoteRecipe one = note;
            one.at = at;
            if (!note.steps.empty())
                one.hz = note.hz *
                         std::pow(2.0f, note.steps[static_cast<std::size_t>(k) % note.steps.size()] / 12.0f);
            AddNote(out, rate, one, Hash64(seed, static_cast<std::uint64_t>(k)));
            // Gaps run evenly from `every` to `slowTo`. Five notes have four gaps, so with 0.1 and
            // 0.4 they are 0.1, 0.2, 0.3 and 0.4; with two notes the only gap is `every`.
            const float progress =
                note.count > 2 ? static_cast<float>(k) / static_cast<float>(note.count - 2) : 0.0f;
            at += note.every + (note.slowTo - note.every) * std::min(progress, 1.0f);
        }
        ++seed;
    }
    // A breath of silence after the last note.
    out.resize(out.size() + static_cast<std::size_t>(rate / 50), 0.0f);
    Normalise(out, sound.peak);
    return out;
}

std::vector<float> SoundSynth::RenderMusic(const MusicRecipe& music) {
    const int rate = music.sampleRate;
    const float beat = 60.0f / music.bpm;
    const float bar = 4.0f * beat;
    const auto loop = static_cast<std::size_t>(
        std::lround(bar * static_cast<float>(music.bars.size()) * static_cast<float>(rate)));
    std::vector<float> out(loop, 0.0f);
    // Fixed seed, drawn from twice per arpeggio step; an added or reordered draw changes the
    // timing and accents of what follows.
    HashSequence feel(0xB6u);
    const auto midiHz = [](float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); };
    const auto hzMidi = [](float hz) { return 69.0f + 12.0f * std::log2(hz / 440.0f); };

    for (std::size_t b = 0; b < music.bars.size(); ++b) {
        const Chord& chord = music.bars[b];
        const float t0 = bar * static_cast<float>(b);
        const float root = hzMidi(chord.rootHz);
        // Chord tones folded into one octave above F3, so the pad moves by small steps.
        std::vector<float> tones;
        for (const int interval : chord.intervals) {
            float m = root + static_cast<float>(interval);
            // Tones end up in [53, 65). A root of 45 with intervals 0, 4 and 7 gives 57, 61 and
            // 64.
            while (m < 53.0f)
                m += 12.0f;
            while (m >= 65.0f)
                m -= 12.0f;
            tones.push_back(m);
        }
        // Sorted so that rising arpeggio indices climb in pitch even when folding has reordered
        // the chord.
        std::sort(tones.begin(), tones.end());

        NoteRecipe bass{t0, chord.rootHz, 2.0f * beat, Voice::Pad, 0.55f, 0, 1, 0, 0, {}};
        AddNote(out, rate, bass, b);
        bass.at = t0 + 2.0f * beat;
        // The second half of the bar moves to the fifth on even bars and to the octave on odd
        // ones.
        bass.hz = midiHz(root + (b % 2 == 0 ? 7.0f : 12.0f));
        bass.level = 0.42f;
        AddNote(out, rate, bass, b + 100);
        for (const float m : tones)
            AddNote(out, rate, {t0, midiHz(m), bar + 0.3f, Voice::Pad, 0.09f, 0, 1, 0, 0, {}}, b);

        for (std::size_t k = 0; k < 8; ++k) {
            const int index = music.arpeggio[k % music.arpeggio.size()];
            const std::size_t i = static_cast<std::size_t>(index) % tones.size();
            // Indices past the chord continue an octave up: with three tones, index 4 is the
            // second tone raised by 24 semitones, and index 1 the same tone raised by 12. Indices
            // must not be negative, and the chord must have at least one tone.
            const float octave =
                12.0f * static_cast<float>(static_cast<std::size_t>(index) / tones.size() + 1);
            const float accent = (k % 2 == 0 ? 1.0f : 0.75f) * feel.Range(0.9f, 1.05f);
            const float at = t0 + beat * 0.5f * static_cast<float>(k) + feel.Range(0.0f, 0.006f);
            AddNote(
                out, rate,
                {at, midiHz(tones[i] + octave), beat * 1.4f, Voice::Marimba, 0.2f * accent, 0, 1, 0, 0, {}},
                k);
            // A whisper of a shaker on the off-beats from the second phrase on.
            if (b >= 4 && k % 2 == 1)
                AddNote(out, rate, {at, 6000, 0.05f, Voice::Tick, 0.035f, 0, 1, 0, 0, {}}, b * 8 + k);
        }
        if (b < music.melody.size()) {
            float at = t0;
            for (const MelodyNote& m : music.melody[b]) {
                // A pitch of zero is a rest: nothing sounds, but time still advances by its beats.
                if (m.hz > 0)
                    AddNote(
                        out, rate,
                        {at, m.hz, std::max(m.beats * beat * 1.6f, 0.6f), Voice::Bell, 0.26f, 0, 1, 0, 0, {}},
                        b);
                at += m.beats * beat;
            }
        }
    }
    // Fold whatever rings past the end back onto the start: the loop closes on itself.
    for (std::size_t i = loop; i < out.size(); ++i)
        out[i % loop] += out[i];
    out.resize(loop);
    out = Room(out, rate, 0.22f);
    Normalise(out, music.peak);
    return out;
}

} // namespace pv::assets
