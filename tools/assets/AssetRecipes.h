#pragma once
// The art director's knobs: palettes and shapes of the six tile sets, the backgrounds, the interface
// colours, and the notes of every sound and of the music, read from tools/assets/AssetRecipes.json.
// The painters and the synthesiser hold the craft; this file holds the taste, so a palette or a
// jingle changes without touching code.
//
// Reading is strict: a missing field, an unknown shape or voice, a malformed colour or note, or a
// sound name that could not be a plain file name is an error naming the JSON path, and nothing is
// made from a half-read file.

#include "assets/ColorRamp.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::assets {

enum class TileShape { RoundedSquare, Circle, Hexagon, Gem, Plum, Shield };

struct TileSetRecipe {
    std::string name;
    TileShape shape = TileShape::RoundedSquare;
    ColorRamp ramp; // from the value 2 to the value 131K
    Color accent;   // details drawn in the set's own colour: the plum's leaf, the gem's sparkle
};

enum class BackgroundMotif { Hills, Bokeh, Waves, Blossom, Dunes, Rays };

struct BackgroundRecipe {
    BackgroundMotif motif = BackgroundMotif::Hills;
    Color top, bottom;          // the sky, top to bottom
    std::vector<Color> accents; // the motif's own colours, back to front
    std::uint64_t seed = 0;
};

struct UiRecipe {
    std::map<std::string, Color> buttons; // colour name -> face colour
    Color panel, panelBorder, ink, gold, accent;
};

enum class Voice { Bell, Marimba, Pluck, Blip, Tick, Whoosh, Pad };

struct NoteRecipe {
    float at = 0;   // seconds from the start of the sound
    float hz = 440; // pitch
    float length = 0.2f;
    Voice voice = Voice::Bell;
    float level = 1; // relative loudness
    float glide = 0; // semitones the pitch travels over the note
    // Repeats: count notes in all, `every` seconds apart at first, growing to `slowTo` seconds for
    // the last one (a wheel slowing down); `steps` semitones added per repeat, cycling.
    int count = 1;
    float every = 0;
    float slowTo = 0;
    std::vector<float> steps;
};

struct SoundRecipe {
    std::string name;  // file name under Sounds/, [a-z0-9_]+
    float peak = 0.7f; // loudest sample after normalising, of full scale
    std::vector<NoteRecipe> notes;
};

struct Chord {
    float rootHz = 0;           // in the bass octave
    std::vector<int> intervals; // semitones above the root
};

struct MelodyNote {
    float hz = 0; // 0 for a rest
    float beats = 1;
};

struct MusicRecipe {
    std::string name;
    int sampleRate = 22050;
    float bpm = 90;
    float peak = 0.6f;
    std::vector<Chord> bars;                     // one chord per bar of four beats
    std::vector<std::vector<MelodyNote>> melody; // per bar; may be shorter than bars (silence after)
    std::vector<int> arpeggio;                   // chord-tone indices, one per eighth note
};

struct AssetRecipes {
    std::vector<TileSetRecipe> tileSets;
    std::vector<BackgroundRecipe> backgrounds;
    UiRecipe ui;
    std::vector<SoundRecipe> sounds;
    MusicRecipe music;

    // The recipes, or none with `error` saying where the text is wrong.
    static std::optional<AssetRecipes> Parse(std::string_view json, std::string& error);
    static std::optional<AssetRecipes> Load(const std::filesystem::path& file, std::string& error);
};

// "A4" -> 440, "C#5", "Bb3"; none for anything else. Octaves 0 to 9.
std::optional<float> ParsePitch(std::string_view text);
// "F", "Dm", "G7", "Cmaj7", "Am7", "Csus4", "Fadd9" with the root in octave 2.
std::optional<Chord> ParseChord(std::string_view text);

// The clip names the game plays; the recipes must give every one of them.
const std::vector<std::string>& RequiredSoundNames();
constexpr int kTileSetCount = 6;
constexpr int kMinBackgrounds = 6;
constexpr int kMaxBackgrounds = 8;

} // namespace pv::assets
