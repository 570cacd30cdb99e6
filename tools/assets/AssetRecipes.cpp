/*
 * Turns the recipe JSON into AssetRecipes and refuses anything it does not fully understand. Load
 * reads the file and hands the text to Parse, which builds a JSON tree and lets Read walk it
 * section by section. The object readers first reject unknown keys, then pull each field through
 * small checking helpers. A path such as `sounds.click.notes[2].at` travels down with each value
 * so an error can name the spot. The first problem throws and unwinds to Parse, so the caller gets
 * a complete set of recipes or none. The pitch and chord parsers need no JSON and share the note
 * arithmetic.
 */
#include "assets/AssetRecipes.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace pv::assets {
namespace {

using nlohmann::json;

// Thrown only inside this file and turned into the error text by Parse.
struct RecipeError {
    // Path and complaint already joined by Fail, for example `ui.ink: must be a string`; Parse
    // hands it on unchanged.
    std::string message;
};

// The noreturn mark matters to callers: Choice ends in a call to Fail with no return after it, and
// others dereference an iterator or optional right after a failed test.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw RecipeError{path + ": " + what};
}

// A misspelt key would otherwise be ignored and its value silently left at the default.
void OnlyKeys(const json& object, const std::string& path, std::initializer_list<const char*> keys) {
    // Has to come before the loop, because items() also walks arrays, using the indices as keys,
    // and would then complain about an unknown key "0". The readers that ran this may call find on
    // the value without testing its type again.
    if (!object.is_object()) Fail(path, "must be an object");
    for (const auto& [key, ignored] : object.items()) {
        bool known = false;
        for (const char* k : keys)
            known = known || key == k;
        if (!known) Fail(path, "unknown key \"" + key + "\"");
    }
}

// Returns a reference into the tree, not a copy. It stays valid because the root lives in Parse
// until Read has returned. A key whose value is null counts as present and fails later, in the
// type check of whoever reads it.
const json& Field(const json& object, const std::string& path, const char* key) {
    if (!object.is_object()) Fail(path, "must be an object");
    const auto it = object.find(key);
    if (it == object.end()) Fail(path, std::string("missing \"") + key + "\"");
    return *it;
}

std::string Text(const json& value, const std::string& path) {
    if (!value.is_string()) Fail(path, "must be a string");
    return value.get<std::string>();
}

// The range is tested on the double, before narrowing to float, so a huge value is refused instead
// of overflowing in the cast. true and false are not numbers to the library and fail the first
// test.
float Number(const json& value, const std::string& path, float lo, float hi) {
    if (!value.is_number()) Fail(path, "must be a number");
    const double v = value.get<double>();
    // NaN compares false with both limits, so the range tests alone would let it through.
    if (!std::isfinite(v) || v < lo || v > hi)
        Fail(path, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return static_cast<float>(v);
}

// Only an absent key gives the fallback, which is not range-checked; a key set to null is an
// error. The object must have passed OnlyKeys already.
float OptionalNumber(const json& object, const std::string& path, const char* key, float fallback, float lo,
                     float hi) {
    const auto it = object.find(key);
    return it == object.end() ? fallback : Number(*it, path + "." + key, lo, hi);
}

// Hands back the reference it was given, so a caller can check and bind in one expression.
const json& Array(const json& value, const std::string& path, std::size_t minSize, std::size_t maxSize) {
    if (!value.is_array()) Fail(path, "must be an array");
    if (value.size() < minSize || value.size() > maxSize)
        Fail(path, "must hold " + std::to_string(minSize) + " to " + std::to_string(maxSize) + " entries");
    return value;
}

Color ColorOf(const json& value, const std::string& path) {
    const auto c = ParseHexColor(Text(value, path));
    if (!c) Fail(path, "must be a colour like \"#a3c2ff\"");
    return *c;
}

// The caller sets the minimum, while the maximum of 32 is the same for each list. The index joins
// the path, so a bad fourth ramp colour is reported as `tileSets[1].ramp[3]`.
std::vector<Color> Colors(const json& value, const std::string& path, std::size_t minSize) {
    std::vector<Color> colors;
    const json& list = Array(value, path, minSize, 32);
    for (std::size_t i = 0; i < list.size(); ++i)
        colors.push_back(ColorOf(list[i], path + "[" + std::to_string(i) + "]"));
    return colors;
}

// Looks up the spelling exactly, upper and lower case included. On a miss it lists the accepted
// names, in alphabetical order because the map is sorted, so the error itself tells the artist
// what to type.
template <class E>
E Choice(const json& value, const std::string& path, const std::map<std::string, E>& names) {
    const std::string text = Text(value, path);
    const auto it = names.find(text);
    if (it != names.end()) return it->second;
    std::string known;
    for (const auto& [name, ignored] : names)
        known += (known.empty() ? "" : ", ") + name;
    Fail(path, "\"" + text + "\" is not one of " + known);
}

// Explicit ranges keep the answer independent of the locale. With no dot, separator or capital
// allowed, a name cannot lead into another folder or differ from another by case alone.
// "click_tile" passes; "Click", "a/b" and the empty name do not.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

TileSetRecipe ReadTileSet(const json& v, const std::string& path) {
    // The keys are the spellings used in the JSON. A new TileShape cannot be chosen from a recipe
    // until it has an entry here.
    static const std::map<std::string, TileShape> shapes = {{"roundedSquare", TileShape::RoundedSquare},
                                                            {"circle", TileShape::Circle},
                                                            {"hexagon", TileShape::Hexagon},
                                                            {"gem", TileShape::Gem},
                                                            {"plum", TileShape::Plum},
                                                            {"shield", TileShape::Shield}};
    OnlyKeys(v, path, {"name", "shape", "ramp", "accent"});
    TileSetRecipe set;
    set.name = Text(Field(v, path, "name"), path + ".name");
    set.shape = Choice(Field(v, path, "shape"), path + ".shape", shapes);
    set.ramp = ColorRamp(Colors(Field(v, path, "ramp"), path + ".ramp", 2));
    set.accent = ColorOf(Field(v, path, "accent"), path + ".accent");
    return set;
}

BackgroundRecipe ReadBackground(const json& v, const std::string& path) {
    static const std::map<std::string, BackgroundMotif> motifs = {
        {"hills", BackgroundMotif::Hills}, {"bokeh", BackgroundMotif::Bokeh},
        {"waves", BackgroundMotif::Waves}, {"blossom", BackgroundMotif::Blossom},
        {"dunes", BackgroundMotif::Dunes}, {"rays", BackgroundMotif::Rays}};
    OnlyKeys(v, path, {"motif", "sky", "accents", "seed"});
    BackgroundRecipe bg;
    bg.motif = Choice(Field(v, path, "motif"), path + ".motif", motifs);
    // Colors checks only a minimum here, so three sky colours would get past it; the exact count
    // is tested next, before the two entries are indexed.
    const std::vector<Color> sky = Colors(Field(v, path, "sky"), path + ".sky", 2);
    if (sky.size() != 2) Fail(path + ".sky", "must hold exactly a top and a bottom colour");
    bg.top = sky[0];
    bg.bottom = sky[1];
    // Whatever the motif, at least three accents are present afterwards, and no more than 32.
    bg.accents = Colors(Field(v, path, "accents"), path + ".accents", 3);
    bg.seed = static_cast<std::uint64_t>(Number(Field(v, path, "seed"), path + ".seed", 0, 1e9f));
    return bg;
}

UiRecipe ReadUi(const json& v, const std::string& path) {
    OnlyKeys(v, path, {"buttons", "panel", "panelBorder", "ink", "gold", "accent"});
    UiRecipe ui;
    // The button names are the recipe's own choice, so they cannot be held against a fixed list as
    // other keys are. Each is checked for its form instead, and at least one is required.
    const json& buttons = Field(v, path, "buttons");
    if (!buttons.is_object() || buttons.empty()) Fail(path + ".buttons", "must be an object of colours");
    for (const auto& [name, colour] : buttons.items()) {
        if (!IsPlainName(name)) Fail(path + ".buttons", "\"" + name + "\" is not a plain lower-case name");
        ui.buttons[name] = ColorOf(colour, path + ".buttons." + name);
    }
    ui.panel = ColorOf(Field(v, path, "panel"), path + ".panel");
    ui.panelBorder = ColorOf(Field(v, path, "panelBorder"), path + ".panelBorder");
    ui.ink = ColorOf(Field(v, path, "ink"), path + ".ink");
    ui.gold = ColorOf(Field(v, path, "gold"), path + ".gold");
    ui.accent = ColorOf(Field(v, path, "accent"), path + ".accent");
    return ui;
}

// A JSON number is taken as Hz; anything else must be a string with a note name. 440 and "A4"
// therefore give the same pitch.
float PitchOf(const json& v, const std::string& path) {
    if (v.is_number()) return Number(v, path, 20, 16000);
    const auto hz = ParsePitch(Text(v, path));
    if (!hz) Fail(path, "must be a note like \"C#5\" or a frequency in Hz");
    return *hz;
}

// Reads one note. Keys left out keep level 1 and glide 0, and without a repeat block the
// NoteRecipe defaults stand: one note and no steps.
NoteRecipe ReadNote(const json& v, const std::string& path) {
    static const std::map<std::string, Voice> voices = {
        {"bell", Voice::Bell}, {"marimba", Voice::Marimba}, {"pluck", Voice::Pluck}, {"blip", Voice::Blip},
        {"tick", Voice::Tick}, {"whoosh", Voice::Whoosh},   {"pad", Voice::Pad}};
    OnlyKeys(v, path, {"at", "pitch", "length", "voice", "level", "glide", "repeat"});
    NoteRecipe note;
    note.at = Number(Field(v, path, "at"), path + ".at", 0, 30);
    note.hz = PitchOf(Field(v, path, "pitch"), path + ".pitch");
    note.length = Number(Field(v, path, "length"), path + ".length", 0.005f, 10);
    note.voice = Choice(Field(v, path, "voice"), path + ".voice", voices);
    note.level = OptionalNumber(v, path, "level", 1, 0, 4);
    note.glide = OptionalNumber(v, path, "glide", 0, -48, 48);
    if (const auto it = v.find("repeat"); it != v.end()) {
        const std::string rp = path + ".repeat";
        OnlyKeys(*it, rp, {"count", "every", "slowTo", "steps"});
        // The cast drops a fraction after the range check, so 3.9 becomes 3 and the result is
        // never below 1.
        note.count = static_cast<int>(Number(Field(*it, rp, "count"), rp + ".count", 1, 200));
        note.every = Number(Field(*it, rp, "every"), rp + ".every", 0.005f, 5);
        // Must follow the line above, since the gap just read is the fallback. With every at 0.1
        // and no slowTo, both are 0.1 and the repeats stay evenly spaced.
        note.slowTo = OptionalNumber(*it, rp, "slowTo", note.every, 0.005f, 5);
        // An empty list is refused, so when steps is given there is at least one value to cycle
        // through; to have no steps, leave the key out.
        if (const auto steps = it->find("steps"); steps != it->end()) {
            const json& list = Array(*steps, rp + ".steps", 1, 64);
            for (std::size_t i = 0; i < list.size(); ++i)
                note.steps.push_back(Number(list[i], rp + ".steps[" + std::to_string(i) + "]", -48, 48));
        }
    }
    return note;
}

// The name is the key under "sounds", not a field inside the object, and Read has checked its form
// before calling this.
SoundRecipe ReadSound(const std::string& name, const json& v, const std::string& path) {
    OnlyKeys(v, path, {"peak", "notes"});
    SoundRecipe sound;
    sound.name = name;
    sound.peak = Number(Field(v, path, "peak"), path + ".peak", 0.05f, 0.95f);
    const json& notes = Array(Field(v, path, "notes"), path + ".notes", 1, 256);
    for (std::size_t i = 0; i < notes.size(); ++i)
        sound.notes.push_back(ReadNote(notes[i], path + ".notes[" + std::to_string(i) + "]"));
    return sound;
}

// A bar is one string of tokens separated by white space. "A4:1 -:0.5 C5:2" gives 440 Hz for one
// beat, a rest of half a beat, and about 523.25 Hz for two. An empty string gives a bar without
// notes.
std::vector<MelodyNote> ReadMelodyBar(const json& v, const std::string& path) {
    std::vector<MelodyNote> bar;
    std::istringstream tokens(Text(v, path));
    std::string token;
    while (tokens >> token) {
        // Splits at the first colon. In "A4:1:2" the beats part is then "1:2", which fails below
        // because strtof stops at the second colon.
        const auto colon = token.find(':');
        if (colon == std::string::npos)
            Fail(path, "\"" + token + "\" must be pitch:beats, or -:beats for a rest");
        MelodyNote note;
        const std::string pitch = token.substr(0, colon), beats = token.substr(colon + 1);
        // A rest skips the pitch parser and keeps hz at 0, the value that marks it as a rest.
        if (pitch != "-") {
            const auto hz = ParsePitch(pitch);
            if (!hz) Fail(path, "\"" + pitch + "\" is not a note");
            note.hz = *hz;
        }
        char* end = nullptr;
        // strtof leaves end at the first character it did not use, so any tail such as the x in
        // "1x" is caught by testing *end. Writing the lower limit as !(beats > 0) also refuses
        // "nan", which strtof accepts, and the upper limit refuses "inf".
        note.beats = std::strtof(beats.c_str(), &end);
        if (beats.empty() || *end != '\0' || !(note.beats > 0.0f) || note.beats > 16.0f)
            Fail(path, "\"" + beats + "\" is not a number of beats");
        bar.push_back(note);
    }
    return bar;
}

MusicRecipe ReadMusic(const json& v, const std::string& path) {
    OnlyKeys(v, path, {"name", "sampleRate", "bpm", "peak", "chords", "melody", "arpeggio"});
    MusicRecipe music;
    music.name = Text(Field(v, path, "name"), path + ".name");
    if (!IsPlainName(music.name)) Fail(path + ".name", "must be a plain lower-case name");
    music.sampleRate =
        static_cast<int>(Number(Field(v, path, "sampleRate"), path + ".sampleRate", 11025, 48000));
    music.bpm = Number(Field(v, path, "bpm"), path + ".bpm", 40, 200);
    music.peak = Number(Field(v, path, "peak"), path + ".peak", 0.05f, 0.95f);
    const json& chords = Array(Field(v, path, "chords"), path + ".chords", 1, 64);
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const std::string at = path + ".chords[" + std::to_string(i) + "]";
        const auto chord = ParseChord(Text(chords[i], at));
        if (!chord) Fail(at, "is not a chord like \"F\", \"Dm\" or \"C7\"");
        music.bars.push_back(*chord);
    }
    // The number of chords is the upper limit, so the chords have to be read first. The melody may
    // cover fewer bars, or none.
    const json& melody = Array(Field(v, path, "melody"), path + ".melody", 0, chords.size());
    for (std::size_t i = 0; i < melody.size(); ++i)
        music.melody.push_back(ReadMelodyBar(melody[i], path + ".melody[" + std::to_string(i) + "]"));
    // Indices run from 0 to 7, but ParseChord gives only three or four intervals. Code that uses
    // an index must not apply it to Chord::intervals directly.
    const json& arp = Array(Field(v, path, "arpeggio"), path + ".arpeggio", 1, 32);
    for (std::size_t i = 0; i < arp.size(); ++i)
        music.arpeggio.push_back(
            static_cast<int>(Number(arp[i], path + ".arpeggio[" + std::to_string(i) + "]", 0, 7)));
    return music;
}

// Sections are read in this fixed order, so with several mistakes the one reported is the first
// met here, not the first in the file. Rules that span sections come last, once all the names are
// known.
AssetRecipes Read(const json& root) {
    OnlyKeys(root, "recipes", {"tileSets", "backgrounds", "ui", "sounds", "music"});
    AssetRecipes r;
    // Equal minimum and maximum demand exactly kTileSetCount sets.
    const json& sets = Array(Field(root, "recipes", "tileSets"), "tileSets", kTileSetCount, kTileSetCount);
    for (std::size_t i = 0; i < sets.size(); ++i)
        r.tileSets.push_back(ReadTileSet(sets[i], "tileSets[" + std::to_string(i) + "]"));
    const json& bgs =
        Array(Field(root, "recipes", "backgrounds"), "backgrounds", kMinBackgrounds, kMaxBackgrounds);
    for (std::size_t i = 0; i < bgs.size(); ++i)
        r.backgrounds.push_back(ReadBackground(bgs[i], "backgrounds[" + std::to_string(i) + "]"));
    r.ui = ReadUi(Field(root, "recipes", "ui"), "ui");
    // The library keeps object keys sorted, so r.sounds ends up in name order whatever the order
    // in the file.
    const json& sounds = Field(root, "recipes", "sounds");
    if (!sounds.is_object()) Fail("sounds", "must be an object of sounds by name");
    for (const auto& [name, sound] : sounds.items()) {
        if (!IsPlainName(name)) Fail("sounds", "\"" + name + "\" is not a plain lower-case name");
        r.sounds.push_back(ReadSound(name, sound, "sounds." + name));
    }
    r.music = ReadMusic(Field(root, "recipes", "music"), "music");
    // The music's name counts too, which lets "bg_music" be satisfied by the music section without
    // an entry under "sounds".
    for (const std::string& required : RequiredSoundNames()) {
        bool found = required == r.music.name;
        for (const SoundRecipe& s : r.sounds)
            found = found || s.name == required;
        if (!found) Fail("sounds", "no recipe for \"" + required + "\"");
    }
    // Sounds and music share one set of clip names, and a name in both would stand for two
    // recipes. Two entries in r.sounds cannot clash, as they come from the keys of one object.
    for (const SoundRecipe& s : r.sounds)
        if (s.name == r.music.name) Fail("sounds." + s.name, "has the music's name");
    return r;
}

// Semitones of the natural notes above C, or -1 for any other character. Only capitals are notes,
// which leaves the small b free to mean flat.
int Semitone(char letter) {
    switch (letter) {
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    case 'A':
        return 9;
    case 'B':
        return 11;
    default:
        return -1;
    }
}

// "C", "F#", "Bb" at the front of text: semitones above C, and how many characters it took.
std::optional<std::pair<int, std::size_t>> NoteName(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int semitone = Semitone(text[0]);
    if (semitone < 0) return std::nullopt;
    std::size_t used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        // The result may leave the range 0 to 11: "Cb" gives -1 and "B#" gives 12. Callers add it
        // to an octave base, so "Cb4" becomes 60 - 1 = 59, the same pitch as "B3".
        semitone += text[1] == '#' ? 1 : -1;
        used = 2;
    }
    return std::make_pair(semitone, used);
}

// Equal temperament around A4, note 69, at 440 Hz. Twelve notes double the frequency: 81 gives 880
// and 57 gives 220.
float MidiToHz(int midi) {
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

} // namespace

std::optional<float> ParsePitch(std::string_view text) {
    const auto name = NoteName(text);
    // Exactly one character must follow the name, so "A" and "A10" are both refused, and the
    // octave read below is sure to exist.
    if (!name || text.size() != name->second + 1) return std::nullopt;
    const char octave = text[name->second];
    if (octave < '0' || octave > '9') return std::nullopt;
    // Octave numbers start one below zero in MIDI, hence the + 1. "A4" is 12 * 5 + 9 = 69, which
    // is 440 Hz.
    return MidiToHz(12 * (octave - '0' + 1) + name->first);
}

// Takes the root off the front and looks up all that remains as the quality. "Bbm7" splits into
// "Bb", 10 semitones, and "m7"; the root is note 46, about 116.5 Hz, with intervals 0, 3, 7 and
// 10.
std::optional<Chord> ParseChord(std::string_view text) {
    const auto name = NoteName(text);
    if (!name) return std::nullopt;
    // The empty key is the plain major chord, found when nothing follows the root. std::less<>
    // lets find take the string_view without building a string.
    static const std::map<std::string, std::vector<int>, std::less<>> qualities = {
        {"", {0, 4, 7}},       {"m", {0, 3, 7}},    {"7", {0, 4, 7, 10}},    {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}}, {"sus4", {0, 5, 7}}, {"add9", {0, 4, 7, 14}}, {"sus2", {0, 2, 7}}};
    const auto it = qualities.find(text.substr(name->second));
    if (it == qualities.end()) return std::nullopt;
    // Note 36 is the C of octave 2, about 65.4 Hz.
    return Chord{MidiToHz(36 + name->first), it->second};
}

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. Adding a name here makes recipes that lack it fail to load.
const std::vector<std::string>& RequiredSoundNames() {
    static const std::vector<std::string> names = {"click",
                                                   "click_tile",
                                                   "merge",
                                                   "dialog_show",
                                                   "dialog_close",
                                                   "daily_reward_dialog_show",
                                                   "daily_rewardbox_reward_show",
                                                   "complete_rewardbox",
                                                   "luckyplaterotate",
                                                   "bg_music"};
    return names;
}

std::optional<AssetRecipes> AssetRecipes::Parse(std::string_view text, std::string& error) {
    // The false turns off parse exceptions, so bad syntax comes back as a discarded value to test,
    // without a position for the message.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    // RecipeError has no base class and needs its own handler. The second one catches errors the
    // JSON library throws while values are read, so these also end as none with a message.
    try {
        return Read(root);
    } catch (const RecipeError& e) {
        error = e.message;
    } catch (const json::exception& e) {
        error = e.what();
    }
    return std::nullopt;
}

std::optional<AssetRecipes> AssetRecipes::Load(const std::filesystem::path& file, std::string& error) {
    // Binary mode passes the bytes to the parser without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file copies nothing, and Parse then reports the empty text as not valid JSON.
    text << in.rdbuf();
    auto recipes = Parse(text.str(), error);
    // Puts the file name before the JSON path, as in `AssetRecipes.json: ui.ink: must be a
    // string`. The message for an unreadable file above already has its path.
    if (!recipes) error = file.filename().string() + ": " + error;
    return recipes;
}

} // namespace pv::assets
