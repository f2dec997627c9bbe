/*
 * Composes eight-bar pieces from a table of styles and turns a piece into a MIDI file or, through
 * FluidSynth, into stereo audio that loops. A file name picks the style, then melody,
 * accompaniment, bass, pad and drums are written into one note list sorted by beat. The parts draw
 * from a single seeded generator, so the order of the writers is part of the result. midiFile and
 * renderLoop both take their channel events from eventsOf, which keeps the two outputs alike.
 * renderLoop folds the ringing tail back onto the start, and synthesizeMusicLoop then sets the
 * level and converts to 16 bits.
 */
#include "sound/Music.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "util/Hash.h"
#include "sound/SoundEffects.h"

namespace content {

namespace {

// ---- Composition ------------------------------------------------------------------------------------

// A chord: its root in semitones above the key, and its kind.
enum Quality { kMajor, kMinor, kDiminished, kSus4 };
// The root is an offset, not a MIDI key: each part adds it to the tonic and then folds the sum
// into its own range, so the octave of the root has no effect on where a chord sounds.
struct Chord {
    int root;
    Quality quality;
};

enum class Comp { Block, Arpeggio, Offbeat, Pad, Tremolo };
enum class Bass { Halves, Quarters, Pumping, Walking, Syncopated, Whole };
enum class Drums { None, Light, Pop, Driving, Boss, Mist, Ice };
enum class Rhythm { Calm, Lively, Driving };

// What makes one screen's music its own.
struct MusicStyle {
    const char* file;
    double bpm;
    int key;                 // the tonic in the melody's octave (MIDI)
    // Must hold seven entries, because degreeKey splits a degree into octaves by dividing by 7 and
    // indexes this with the remainder.
    std::vector<int> scale;  // seven steps above the tonic
    // The writers index this with bars 0 to 7 without a check, so a shorter list would be read
    // past its end.
    std::vector<Chord> chords;  // one a bar, eight bars
    // compose tests pad alone for -1; melody, comp and bass go out as program numbers as they
    // stand, so those three need a real program.
    int melody, comp, bass, pad;  // General MIDI programs; -1 for none
    Comp compPattern;
    Bass bassPattern;
    Drums drums;
    Rhythm rhythm;
    uint32_t seed;
};

// Semitones above the tonic, rising and below 12. With the tonic at 72, the last step here is 72 +
// 11 = 83, a semitone under the next tonic, while kAeolian stops a whole tone short at 10.
const std::vector<int> kIonian = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kAeolian = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kHarmonicMinor = {0, 2, 3, 5, 7, 8, 11};
const std::vector<int> kPhrygian = {0, 1, 3, 5, 7, 8, 10};
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};

// General MIDI programs used below.
enum Program {
    // Counted from 0, as the program change byte carries them, so they are one less than in tables
    // that count from 1.
    kPiano = 0, kElectricPiano = 4, kCelesta = 8, kGlockenspiel = 9, kMusicBox = 10, kVibraphone = 11, kMarimba = 12,
    kXylophone = 13, kNylonGuitar = 24, kSteelGuitar = 25, kAcousticBass = 32, kFingeredBass = 33, kFretlessBass = 35,
    kSlapBass = 36, kSynthBass = 38, kSynthBass2 = 39, kPizzicato = 45, kHarp = 46, kTimpani = 47, kStrings = 48,
    kSlowStrings = 49, kChoir = 52, kTrumpet = 56, kBrass = 61, kOboe = 68, kFlute = 73, kPanFlute = 75, kOcarina = 79,
    kWarmPad = 89, kBowedGlass = 92, kHaloPad = 94, kKalimba = 108, kSteelDrums = 114,
};

// Built on the first call and kept for the life of the program, so the pointers musicStyleOf hands
// out stay valid. The first entry must remain the menus' style, since composeMusic takes it as the
// base for names that are not in the table.
const std::vector<MusicStyle>& musicStyles() {
    static const std::vector<MusicStyle> list = {
        // The menus: sunny and easy, C major, marimba over piano.
        {"bg1.m4a", 112, 72, kIonian,
         {{0, kMajor}, {7, kMajor}, {9, kMinor}, {5, kMajor}, {0, kMajor}, {7, kMajor}, {9, kMinor}, {7, kMajor}},
         kMarimba, kPiano, kAcousticBass, kStrings, Comp::Offbeat, Bass::Quarters, Drums::Light, Rhythm::Calm, 11},
        // The gold levels: bouncy, F major, steel drums and a slap bass.
        {"bg2.m4a", 126, 77, kIonian,
         {{0, kMajor}, {9, kMinor}, {2, kMinor}, {7, kMajor}, {0, kMajor}, {9, kMinor}, {2, kMinor}, {7, kMajor}},
         kSteelDrums, kElectricPiano, kSlapBass, -1, Comp::Offbeat, Bass::Syncopated, Drums::Pop, Rhythm::Lively, 23},
        // The world map: a wandering flute, G major, guitar arpeggios under strings.
        {"ditu_bgn.mp3", 96, 79, kIonian,
         {{0, kMajor}, {5, kMajor}, {9, kMinor}, {7, kMajor}, {0, kMajor}, {5, kMajor}, {2, kMinor}, {7, kMajor}},
         kFlute, kNylonGuitar, kAcousticBass, kSlowStrings, Comp::Arpeggio, Bass::Halves, Drums::Light, Rhythm::Calm, 37},
        // A classic level: a focused groove, A minor, vibraphone.
        {"commonCustoms_bg.mp3", 104, 69, kDorian,
         {{0, kMinor}, {8, kMajor}, {3, kMajor}, {10, kMajor}, {0, kMinor}, {8, kMajor}, {5, kMinor}, {7, kMajor}},
         kVibraphone, kSteelGuitar, kFingeredBass, kWarmPad, Comp::Arpeggio, Bass::Walking, Drums::Pop, Rhythm::Lively, 41},
        // Against the clock: D minor, fast, xylophone over driving strings.
        {"bg_time.mp3", 138, 74, kHarmonicMinor,
         {{0, kMinor}, {10, kMajor}, {8, kMajor}, {7, kMajor}, {0, kMinor}, {10, kMajor}, {8, kMajor}, {7, kMajor}},
         kXylophone, kStrings, kSynthBass, -1, Comp::Tremolo, Bass::Pumping, Drums::Driving, Rhythm::Driving, 53},
        // A boss: E minor, brass over tremolo strings, timpani.
        {"boss_bg.mp3", 128, 64, kHarmonicMinor,
         {{0, kMinor}, {0, kMinor}, {8, kMajor}, {7, kMajor}, {0, kMinor}, {5, kMinor}, {8, kMajor}, {7, kMajor}},
         kBrass, kStrings, kSynthBass2, kTimpani, Comp::Tremolo, Bass::Pumping, Drums::Boss, Rhythm::Driving, 67},
        // The fog boss: C sharp Phrygian, slow, an ocarina in a haze of pad and choir.
        {"miwu_boss_bg.mp3", 92, 73, kPhrygian,
         {{0, kMinor}, {1, kMajor}, {0, kMinor}, {10, kMinor}, {0, kMinor}, {1, kMajor}, {5, kMinor}, {1, kMajor}},
         kOcarina, kWarmPad, kFretlessBass, kChoir, Comp::Pad, Bass::Whole, Drums::Mist, Rhythm::Calm, 71},
        // The ice boss: B minor, celesta and harp over bowed glass, crisp percussion.
        {"bingdong_boss_bg.mp3", 116, 83, kAeolian,
         {{0, kMinor}, {8, kMajor}, {5, kMinor}, {7, kMajor}, {0, kMinor}, {8, kMajor}, {3, kMajor}, {7, kMajor}},
         kCelesta, kHarp, kSynthBass, kBowedGlass, Comp::Arpeggio, Bass::Quarters, Drums::Ice, Rhythm::Lively, 89},
    };
    return list;
}

// A xorshift generator in plain 32-bit arithmetic, so a seed gives the same notes on any machine.
// A state of 0 would stay 0 for ever. Adding or removing one draw changes whatever is drawn after
// it, in later parts too.
struct NoteRandom {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1; n must be above 0, or the remainder divides by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    // True for draws below the percentage: chance(25) accepts 0 to 24 out of 0 to 99.
    bool chance(int percent) { return below(100) < percent; }
};

// Three semitone offsets from the root, lowest first. writeBass takes the middle one as its third,
// and the arpeggio in writeComp indexes a voicing of exactly three keys.
std::vector<int> chordTones(const Chord& c) {
    switch (c.quality) {
        case kMinor: return {0, 3, 7};
        case kDiminished: return {0, 3, 6};
        case kSus4: return {0, 5, 7};
        default: return {0, 4, 7};
    }
}

// Whether a MIDI key sounds in the chord (any octave).
bool inChord(int key, int tonic, const Chord& c) {
    // The second + 12 and % 12 are needed because % keeps the sign in C++. Key 71 over tonic 72
    // and root 0 gives -1, which becomes 11 rather than a value that matches no chord tone.
    const int rel = ((key - tonic - c.root) % 12 + 12) % 12;
    for (int t : chordTones(c))
        if (t == rel) return true;
    return false;
}

// A degree of the scale (0 the tonic, 7 the octave above, negative below) as a MIDI key.
int degreeKey(const MusicStyle& s, int degree) {
    // Division rounded down, where plain / would round towards zero. Degree -1 gives octave -1 and
    // scale index 6, so with tonic 72 and kIonian the key is 72 - 12 + 11 = 71; degree -7 gives
    // octave -1 and index 0, the tonic at 60.
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    return s.key + 12 * octave + s.scale[degree - 7 * octave];
}

// Onsets of a bar's melody in eighths: {slot, length}.
using BarRhythm = std::vector<std::pair<int, int>>;
// Every rhythm needs four patterns, since writeMelody picks one with below(4). The patterns' last
// notes end on slot 8, the bar line; one lively pattern starts on slot 1 and so leaves the first
// eighth silent.
const std::vector<BarRhythm>& rhythms(Rhythm r) {
    static const std::map<Rhythm, std::vector<BarRhythm>> table = {
        {Rhythm::Calm, {{{0, 2}, {2, 2}, {4, 2}, {6, 2}}, {{0, 3}, {3, 1}, {4, 4}}, {{0, 4}, {4, 2}, {6, 2}},
                        {{0, 2}, {2, 1}, {3, 1}, {4, 4}}}},
        {Rhythm::Lively, {{{0, 3}, {3, 1}, {4, 2}, {6, 2}}, {{0, 1}, {1, 1}, {2, 2}, {4, 1}, {5, 1}, {6, 2}},
                          {{1, 1}, {2, 1}, {3, 2}, {5, 1}, {6, 2}}, {{0, 2}, {2, 1}, {3, 1}, {4, 3}, {7, 1}}}},
        {Rhythm::Driving, {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 2}}, {{0, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}},
                           {{0, 1}, {1, 2}, {3, 1}, {4, 1}, {5, 2}, {7, 1}}, {{0, 3}, {3, 1}, {4, 1}, {5, 1}, {6, 2}}}},
    };
    return table.at(r);
}
// Closes the first phrase on a long note that fills the second half of the bar.
const BarRhythm kPhraseEnd = {{0, 2}, {2, 2}, {4, 4}};
// Ends with two single eighths on slots 6 and 7, a pickup that leads into bar 0 when the loop
// comes round.
const BarRhythm kLoopEnd = {{0, 3}, {3, 1}, {4, 2}, {6, 1}, {7, 1}};

// The melody of bars `from` to `to` (0-based, inclusive), walking the scale from `*degree`.
void writeMelody(const MusicStyle& s, NoteRandom& rng, int from, int to, int* degree, int* direction, std::vector<Note>* out) {
    for (int bar = from; bar <= to; ++bar) {
        const Chord& chord = s.chords[bar];
        // Bars 3 and 7 have fixed rhythms and take no draw here, so the generator advances for the
        // pattern in the other bars alone.
        const BarRhythm& rhythm = bar == 7 ? kLoopEnd : bar == 3 ? kPhraseEnd : rhythms(s.rhythm)[rng.below(4)];
        for (std::size_t i = 0; i < rhythm.size(); ++i) {
            const auto [slot, length] = rhythm[i];
            // Strong notes are those on the first or third beat, or at least three eighths long.
            // {4, 2} is strong by its slot, {3, 1} is weak and may be a passing note outside the
            // chord.
            const bool strong = slot % 4 == 0 || length >= 3;
            const bool last = i + 1 == rhythm.size();
            // The random turn comes before the two limits so that they have the last word: at
            // degree 9 or above the line goes down and at 0 or below it goes up, whatever was
            // drawn.
            if (rng.chance(25)) *direction = -*direction;
            if (*degree >= 9) *direction = -1;
            if (*degree <= 0) *direction = 1;
            if (strong || last) {
                // Onto the nearest chord tone in the walking direction (a leap of up to a fourth).
                int d = *degree + *direction * (rng.chance(30) ? 2 : 1);
                // From degree 4 in kIonian over the tonic chord, going up: 5 and 6 are not chord
                // tones, 7 is, so the search stops there after two more steps, a fourth above the
                // start.
                for (int tries = 0; tries < 4 && !inChord(degreeKey(s, d), s.key, chord); ++tries) d += *direction;
                // The search can also run out after its four steps, so the result is tested again;
                // without a match the melody repeats its present degree.
                if (!inChord(degreeKey(s, d), s.key, chord)) d = *degree;
                *degree = std::clamp(d, -2, 10);
            } else {
                *degree = std::clamp(*degree + *direction, -2, 10);
            }
            // Strong notes get 100 to 109 and weak ones 84 to 93, so the accents stay audible
            // through the random part.
            const int velocity = (strong ? 100 : 84) + rng.below(10);
            // Slots and lengths are eighths, hence the 0.5. Slot 4 with length 2 in bar 1 starts
            // at beat 6 and lasts 0.92 beats; the missing 8 % lets a repeated key be released
            // before it is struck again.
            out->push_back({bar * 4.0 + slot * 0.5, length * 0.5 * 0.92, 0, degreeKey(s, *degree), velocity});
        }
    }
}

// A close voicing of the chord around the key an octave below the melody.
std::vector<int> voicing(const MusicStyle& s, const Chord& c) {
    std::vector<int> keys;
    // Each tone is folded by octaves into tonic - 17 to tonic - 5. With tonic 72 that is 55 to 67,
    // so a major chord on root 7 starts as 67, 71, 74 and becomes 67, 59, 62. The range spans a
    // full octave, so the two loops cannot push a key back and forth.
    const int base = s.key - 12 + c.root;
    for (int t : chordTones(c)) {
        int k = base + t;
        while (k > s.key - 5) k -= 12;
        while (k < s.key - 17) k += 12;
        keys.push_back(k);
    }
    // Folding can leave the root on top, as in 67, 59, 62, and the arpeggio needs the lowest key
    // first.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Plays the chords on channel 1. Times inside a pattern count in beats from the bar's start.
void writeComp(const MusicStyle& s, NoteRandom& rng, std::vector<Note>* out) {
    for (int bar = 0; bar < 8; ++bar) {
        const std::vector<int> v = voicing(s, s.chords[bar]);
        const double b = bar * 4.0;
        // The velocity is drawn again for each key, so the notes of a chord differ slightly in
        // strength and one chord takes three draws.
        auto chord = [&](double at, double len, int velocity) {
            for (int k : v) out->push_back({b + at, len, 1, k, velocity + rng.below(6)});
        };
        switch (s.compPattern) {
            case Comp::Block: chord(0, 1.9, 76); chord(2, 1.9, 70); break;
            case Comp::Offbeat:
                for (int i = 0; i < 4; ++i) chord(i + 0.5, 0.35, 70);
                break;
            case Comp::Pad: chord(0, 3.95, 70); break;
            case Comp::Tremolo:
                // Sixteenths held for 0.22 of their 0.25 beats, so a key is released before it is
                // struck again; the first of each four is louder and marks the beat.
                for (int i = 0; i < 16; ++i) chord(i * 0.25, 0.22, i % 4 == 0 ? 80 : 62);
                break;
            case Comp::Arpeggio: {
                // 3 is not an index but stands for the lowest key an octave up. For 59, 62, 67 the
                // bar runs 59, 62, 67, 71, 67, 62, 59, 62. Since a voicing fits within an octave,
                // that extra key lies above the other three.
                const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
                for (int i = 0; i < 8; ++i) {
                    const int k = order[i] == 3 ? v[0] + 12 : v[order[i]];
                    out->push_back({b + i * 0.5, 0.9, 1, k, (i % 2 ? 64 : 74) + rng.below(6)});
                }
                break;
            }
        }
    }
}

// Plays one bass line on channel 2, built from the bar's root, third and fifth.
void writeBass(const MusicStyle& s, NoteRandom& rng, std::vector<Note>* out) {
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& c = s.chords[bar];
        // The root is folded into keys 33 to 47. With tonic 77 and root 9 it starts at 77 - 36 + 9
        // = 50 and drops to 38. The range must span at least twelve keys, or the loops might never
        // settle.
        int root = s.key - 36 + c.root;
        while (root < 33) root += 12;
        while (root > 47) root -= 12;
        const int third = root + chordTones(c)[1], fifth = root + 7;
        // The bar after the last is bar 0, so a walking bass leads across the loop's join too.
        const Chord& next = s.chords[(bar + 1) % 8];
        int nextRoot = s.key - 36 + next.root;
        while (nextRoot < 33) nextRoot += 12;
        while (nextRoot > 47) nextRoot -= 12;
        const double b = bar * 4.0;
        auto note = [&](double at, double len, int key, int velocity) {
            out->push_back({b + at, len, 2, key, velocity + rng.below(6)});
        };
        switch (s.bassPattern) {
            case Bass::Halves: note(0, 1.9, root, 96); note(2, 1.9, fifth, 88); break;
            case Bass::Quarters:
                note(0, 0.9, root, 98); note(1, 0.9, fifth, 86); note(2, 0.9, root + 12, 90); note(3, 0.9, fifth, 84);
                break;
            case Bass::Pumping:
                for (int i = 0; i < 8; ++i) note(i * 0.5, 0.42, root, i % 2 ? 82 : 98);
                break;
            case Bass::Walking:
                note(0, 0.9, root, 98); note(1, 0.9, third, 86); note(2, 0.9, fifth, 90);
                // The last beat is a semitone from the next root, on the near side: from 33 to a
                // next root of 41 it plays 40, from 41 down to 36 it plays 37. An unchanged root
                // is approached from above.
                note(3, 0.9, nextRoot > root ? nextRoot - 1 : nextRoot + 1, 84);
                break;
            case Bass::Syncopated:
                note(0, 1.4, root, 100); note(1.5, 0.45, root, 84); note(2, 0.9, fifth, 92);
                note(3, 0.45, root + 12, 88); note(3.5, 0.45, fifth, 80);
                break;
            case Bass::Whole: note(0, 3.9, root, 92); break;
        }
    }
}

// General MIDI drum keys.
enum DrumKey {
    // On the drum channel a key chooses an instrument, not a pitch, so these are never transposed.
    kKick = 36, kSideStick = 37, kSnare = 38, kClap = 39, kClosedHat = 42, kLowTom = 45, kPedalHat = 44, kOpenHat = 46,
    kMidTom = 47, kCrash = 49, kHighTom = 50, kRideBell = 53, kTambourine = 54, kCabasa = 69, kMaracas = 70,
    kTriangle = 81,
};

// Writes the percussion, and also the timpani on channel 3. The timpani part follows the switch,
// so it does not depend on which drum pattern a style has.
void writeDrums(const MusicStyle& s, NoteRandom& rng, std::vector<Note>* out) {
    for (int bar = 0; bar < 8; ++bar) {
        const double b = bar * 4.0;
        const bool fill = bar == 7;  // the last bar leads back to the first
        auto hit = [&](double at, int key, int velocity) {
            // The draw shifts the velocity by -4 to +3. The clamp keeps it at 1 or more because a
            // note-on with velocity 0 means a note-off in MIDI.
            out->push_back({b + at, 0.25, kDrumChannel, key, std::clamp(velocity + rng.below(8) - 4, 1, 127)});
        };
        switch (s.drums) {
            case Drums::None: break;
            case Drums::Light:
                hit(0, kKick, 80);
                hit(2, kKick, 66);
                hit(1, kSideStick, 62);
                hit(3, kSideStick, 62);
                for (int i = 0; i < 8; ++i) hit(i * 0.5, kMaracas, i % 2 ? 40 : 52);
                if (fill) hit(3.5, kTambourine, 60);
                break;
            case Drums::Pop:
                hit(0, kKick, 92);
                hit(1.5, kKick, 70);
                hit(2, kKick, 86);
                hit(1, kSnare, 80);
                hit(3, kSnare, 82);
                for (int i = 0; i < 8; ++i) hit(i * 0.5, kClosedHat, i % 2 ? 46 : 60);
                if (fill) hit(3.5, kSnare, 70), hit(3.75, kSnare, 76);
                break;
            case Drums::Driving:
                for (int i = 0; i < 4; ++i) hit(i, kKick, 94);
                hit(1, kSnare, 86);
                hit(3, kSnare, 88);
                for (int i = 0; i < 8; ++i) hit(i * 0.5, i % 2 ? kOpenHat : kClosedHat, i % 2 ? 50 : 62);
                if (fill)
                    for (int i = 0; i < 4; ++i) hit(3 + i * 0.25, kSnare, 64 + 6 * i);
                break;
            case Drums::Boss:
                hit(0, kKick, 100);
                hit(0.75, kKick, 80);
                hit(2, kKick, 96);
                hit(1, kSnare, 90);
                hit(3, kSnare, 92);
                for (int i = 0; i < 8; ++i) hit(i * 0.5, kClosedHat, i % 2 ? 48 : 58);
                // The cymbal marks the start of both four-bar halves.
                if (bar == 0 || bar == 4) hit(0, kCrash, 70);
                if (fill) hit(3, kHighTom, 84), hit(3.25, kMidTom, 86), hit(3.5, kLowTom, 88), hit(3.75, kLowTom, 92);
                break;
            case Drums::Mist:
                hit(0, kLowTom, 70);
                hit(2.5, kLowTom, 58);
                for (int i = 0; i < 4; ++i) hit(i + 0.5, kCabasa, 36);
                if (bar % 2 == 0) hit(0, kTriangle, 44);
                break;
            case Drums::Ice:
                hit(0, kKick, 84);
                hit(2.5, kKick, 70);
                hit(1, kClap, 66);
                hit(3, kClap, 70);
                for (int i = 0; i < 8; ++i) hit(i * 0.5, kRideBell, i % 2 ? 40 : 54);
                if (fill) hit(3.5, kTriangle, 70);
                break;
        }
        // The timpani (the boss's "pad" part) strikes the bar's root.
        if (s.pad == kTimpani) {
            // Folded into keys 40 to 52. With tonic 64 and root 8 the sum is 64 - 24 + 8 = 48,
            // which already fits.
            int root = s.key - 24 + s.chords[bar].root;
            while (root > 52) root -= 12;
            while (root < 40) root += 12;
            out->push_back({b, 1.0, 3, root, 96 + rng.below(8)});
            // A softer stroke half a beat before the bar line leads into the next pair of bars.
            if (bar % 2 == 1) out->push_back({b + 3.5, 0.4, 3, root, 78});
        }
    }
}

void writePad(const MusicStyle& s, NoteRandom& rng, std::vector<Note>* out) {
    // A timpani in this slot has its strokes written by writeDrums; holding chords here as well
    // would put both on channel 3.
    if (s.pad < 0 || s.pad == kTimpani) return;
    for (int bar = 0; bar < 8; ++bar) {
        std::vector<int> v = voicing(s, s.chords[bar]);
        // The accompaniment's voicing an octave higher, held for almost the whole bar; the short
        // gap releases keys that the next chord shares.
        for (int k : v) out->push_back({bar * 4.0, 3.98, 3, k + 12, 62 + rng.below(6)});
    }
}

// An exact match of the name; null tells composeMusic to derive a style instead.
const MusicStyle* musicStyleOf(const std::string& fileName) {
    for (const MusicStyle& s : musicStyles())
        if (fileName == s.file) return &s;
    return nullptr;
}

Piece compose(const MusicStyle& s) {
    Piece p;
    p.name = s.file;
    p.bpm = s.bpm;
    p.bars = 8;
    // The channels 0, 1, 2 and 3 must match the ones the writers put into their notes, or a part
    // would play with another part's program and settings.
    p.instruments = {{0, s.melody, 104, 70, 40}, {1, s.comp, 72, 48, 45}, {2, s.bass, 100, 64, 20}};
    if (s.pad >= 0) p.instruments.push_back({3, s.pad, s.pad == kTimpani ? 96 : 64, 84, 60});
    if (s.drums != Drums::None) p.instruments.push_back({kDrumChannel, 0, 86, 64, 30});
    // The multiplication wraps at 32 bits and spreads small seeds over the whole range; the + 1
    // turns a seed of 0 into state 1, as the generator could not leave 0.
    NoteRandom rng{s.seed * 2654435761u + 1u};
    // The melody: a four-bar phrase, its first two bars again, and a new ending that leads back round.
    std::vector<Note> melody;
    // The melody starts around the fifth of the scale, heading upwards.
    int degree = 4, direction = 1;
    writeMelody(s, rng, 0, 1, &degree, &direction, &melody);
    // Bars 4 and 5 will repeat bars 0 and 1, so the ending has to continue from where bar 1
    // stopped, not from the end of bar 3.
    const int afterSecondBar = degree, directionThen = direction;
    writeMelody(s, rng, 2, 3, &degree, &direction, &melody);
    // Loops over a copy, since push_back may move the vector being read. Notes before beat 8
    // reappear 16 beats later: one at beat 6 sounds again at beat 22.
    for (const Note& n : std::vector<Note>(melody))
        if (n.beat < 8.0) melody.push_back({n.beat + 16.0, n.beats, n.channel, n.key, n.velocity});
    degree = afterSecondBar, direction = directionThen;
    // The generator is not rewound, so this ending differs from bars 2 and 3 although it starts
    // from the same degree.
    writeMelody(s, rng, 6, 7, &degree, &direction, &melody);
    p.notes = melody;
    writeComp(s, rng, &p.notes);
    writeBass(s, rng, &p.notes);
    writePad(s, rng, &p.notes);
    writeDrums(s, rng, &p.notes);
    // Stable, so notes on the same beat keep the order in which they were written and a piece
    // comes out the same on every run.
    std::stable_sort(p.notes.begin(), p.notes.end(), [](const Note& a, const Note& b) { return a.beat < b.beat; });
    return p;
}

// ---- MIDI file ----------------------------------------------------------------------------------------

void putVarLength(std::vector<uint8_t>& out, uint32_t v) {
    // Five groups of 7 bits hold any 32-bit value.
    uint8_t bytes[5];
    int n = 0;
    // Groups are collected lowest first and sent in reverse. The lowest has no top bit, which
    // marks the last byte. 480 splits into 0x60 and 3, so the bytes sent are 0x83 0x60.
    bytes[n++] = v & 0x7F;
    while (v >>= 7) bytes[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
    while (n > 0) out.push_back(bytes[--n]);
}

// A timed channel event: note on/off or a controller or program.
struct MidiEvent {
    double beat;
    // A key that ends at the moment it is struck again must be released first, or the note-off
    // would silence the new note.
    int order;  // at one time: settings first, then note-offs, then note-ons
    uint8_t status, a, b;
};

// Flattens a piece into one time-ordered list, with each note giving two events. Settings stand at
// beat 0 and sort ahead of the first notes.
std::vector<MidiEvent> eventsOf(const Piece& p) {
    std::vector<MidiEvent> events;
    for (const Instrument& in : p.instruments) {
        const uint8_t ch = static_cast<uint8_t>(in.channel);
        // The drum channel gets no program here: a General MIDI player treats it as a drum kit,
        // and renderLoop selects the kit itself.
        if (in.channel != kDrumChannel) events.push_back({0, 0, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(in.program), 0});
        // Controllers 7, 10, 91 and 93 are volume, pan, reverb send and chorus send; chorus is set
        // to 0, in line with renderLoop switching the effect off.
        events.push_back({0, 0, static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(in.volume)});
        events.push_back({0, 0, static_cast<uint8_t>(0xB0 | ch), 10, static_cast<uint8_t>(in.pan)});
        events.push_back({0, 0, static_cast<uint8_t>(0xB0 | ch), 91, static_cast<uint8_t>(in.reverb)});
        events.push_back({0, 0, static_cast<uint8_t>(0xB0 | ch), 93, 0});
    }
    for (const Note& n : p.notes) {
        const uint8_t ch = static_cast<uint8_t>(n.channel);
        const uint8_t key = static_cast<uint8_t>(std::clamp(n.key, 0, 127));
        events.push_back({n.beat, 2, static_cast<uint8_t>(0x90 | ch), key, static_cast<uint8_t>(std::clamp(n.velocity, 1, 127))});
        events.push_back({n.beat + n.beats, 1, static_cast<uint8_t>(0x80 | ch), key, 0});
    }
    // Stable, so a channel's program still comes before its controllers: both have beat 0 and
    // order 0.
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return a.beat != b.beat ? a.beat < b.beat : a.order < b.order;
    });
    return events;
}

// ---- Rendering ----------------------------------------------------------------------------------------

// FluidSynth's own messages: errors to the caller's error, the chatter dropped.
void quietLog(int, const char*, void*) {}

struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};

}  // namespace

std::vector<std::string> composedMusic() {
    std::vector<std::string> names;
    for (const MusicStyle& s : musicStyles()) names.push_back(s.file);
    return names;
}

Piece composeMusic(const std::string& fileName) {
    // Names from the table return here; what follows derives a piece for the rest.
    if (const MusicStyle* s = musicStyleOf(fileName)) return compose(*s);
    // Another name: the menus' style moved to a key of its own.
    MusicStyle s = musicStyles().front();
    s.file = "";
    // The remainder limits the shift to less than an octave. The parts derive their keys from this
    // tonic, so the whole piece moves together.
    s.key = 67 + static_cast<int>(stableHash(fileName) % 8);
    s.seed = stableHash(fileName);
    Piece p = compose(s);
    // Puts the requested name in place of the one compose copied from the style.
    p.name = fileName;
    return p;
}

// Builds the track first and the headers after it, because the track's header needs its length in
// bytes.
std::vector<uint8_t> midiFile(const Piece& p) {
    constexpr int kTicks = 480;
    std::vector<uint8_t> track;
    // Tempo first: microseconds a quarter note.
    const uint32_t tempo = static_cast<uint32_t>(std::lround(60e6 / p.bpm));
    // A tempo event has three data bytes, highest first. At 112 beats a minute a quarter lasts
    // 535714 microseconds, written as 0x08 0x2C 0xA2.
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8),
                               static_cast<uint8_t>(tempo)});
    long long last = 0;
    for (const MidiEvent& e : eventsOf(p)) {
        // Positions are rounded from the start of the piece and then subtracted, so rounding
        // errors do not add up. Beat 0.92 is tick 442, from 441.6.
        const long long tick = std::llround(e.beat * kTicks);
        putVarLength(track, static_cast<uint32_t>(tick - last));
        last = tick;
        track.push_back(e.status);
        track.push_back(e.a);
        // A program change has one data byte and the other events here have two; an extra byte
        // would be read as part of the next event.
        if ((e.status & 0xF0) != 0xC0) track.push_back(e.b);
    }
    const long long end = std::llround(p.beats() * kTicks);
    // The track lasts until the piece's nominal end, so a player keeps the closing rest. The
    // maximum guards against an event past that end, whose negative distance would turn into a
    // huge unsigned one.
    putVarLength(track, static_cast<uint32_t>(std::max(0LL, end - last)));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    // The header chunk is 6 bytes long: format 0, one track, and 480 ticks a quarter as 0x01 0xE0.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kTicks >> 8, kTicks & 0xFF, 'M', 'T', 'r', 'k'};
    const uint32_t size = static_cast<uint32_t>(track.size());
    file.insert(file.end(), {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8),
                             static_cast<uint8_t>(size)});
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// Renders the piece once and returns interleaved left and right samples, exactly one loop long. On
// failure it returns false, fills error if one was given and leaves the samples untouched.
bool renderLoop(const Piece& p, const std::string& soundFont, int rate, std::vector<float>* stereo, std::string* error) {
    // Set before anything is created, so that messages from the start-up are dropped too.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, quietLog, nullptr);
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings) {
        if (error) *error = "FluidSynth cannot start";
        return false;
    }
    // The settings have to be in place before new_fluid_synth, which reads them as it builds the
    // synthesiser.
    fluid_settings_setnum(settings.get(), "synth.sample-rate", rate);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
    fluid_settings_setnum(settings.get(), "synth.reverb.room-size", 0.5);
    fluid_settings_setnum(settings.get(), "synth.reverb.damp", 0.4);
    fluid_settings_setnum(settings.get(), "synth.reverb.width", 0.8);
    fluid_settings_setnum(settings.get(), "synth.reverb.level", 0.6);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    fluid_settings_setint(settings.get(), "synth.polyphony", 256);
    fluid_settings_setnum(settings.get(), "synth.gain", 0.4);
    // Declared after the settings so that it is destroyed before them, as FluidSynth requires.
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth) {
        if (error) *error = "FluidSynth cannot start";
        return false;
    }
    // The 1 resets the channels' presets to the new font, so programs must be selected after this
    // call.
    const int font = fluid_synth_sfload(synth.get(), soundFont.c_str(), 1);
    if (font == FLUID_FAILED) {
        if (error) *error = "cannot load the sound font " + soundFont;
        return false;
    }
    // Bank 128 is where a SoundFont keeps its drum kits. This is the drum channel's one selection,
    // as eventsOf gives it no program.
    for (const Instrument& in : p.instruments)
        fluid_synth_program_select(synth.get(), in.channel, font, in.channel == kDrumChannel ? 128 : 0,
                                   in.channel == kDrumChannel ? 0 : in.program);

    const double samplesPerBeat = rate * 60.0 / p.bpm;
    // 32 beats at 96 a minute and 48000 samples a second are 32 × 30000 = 960000 samples. The loop
    // needs at least one sample, since the folding below divides by this length.
    const std::size_t loop = static_cast<std::size_t>(std::llround(p.beats() * samplesPerBeat));
    const std::size_t total = loop + static_cast<std::size_t>(rate * 6);  // releases and reverb die away
    std::vector<float> left(total, 0.0f), right(total, 0.0f);
    std::size_t at = 0;
    // Moves forward only: a target at or before the present position renders nothing, so events at
    // the same time are applied together. Blocks of up to 4096 samples keep the count within an
    // int.
    auto renderTo = [&](std::size_t until) {
        while (at < until) {
            const int n = static_cast<int>(std::min<std::size_t>(until - at, 4096));
            fluid_synth_write_float(synth.get(), n, left.data() + at, 0, 1, right.data() + at, 0, 1);
            at += static_cast<std::size_t>(n);
        }
    };
    for (const MidiEvent& e : eventsOf(p)) {
        // On the synthesiser's 64-sample block, where it applies events anyway: the same on every run.
        const std::size_t when = std::min(total, static_cast<std::size_t>(std::llround(e.beat * samplesPerBeat / 64.0)) * 64);
        // The sound before the event is rendered first, so the event takes effect from this
        // position. With 30000 samples a beat, beat 0.5 falls on 15000 and is moved to 234 × 64 =
        // 14976, about half a millisecond early at 48000 a second.
        renderTo(when);
        const int ch = e.status & 0x0F;
        switch (e.status & 0xF0) {
            case 0x90: fluid_synth_noteon(synth.get(), ch, e.a, e.b); break;
            case 0x80: fluid_synth_noteoff(synth.get(), ch, e.a); break;
            case 0xB0: fluid_synth_cc(synth.get(), ch, e.a, e.b); break;
            case 0xC0:
                if (ch != kDrumChannel) fluid_synth_program_select(synth.get(), ch, font, 0, e.a);
                break;
        }
    }
    // Runs on after the last event, so that releases and reverb are captured.
    renderTo(total);

    // The tail after the loop's end sounds over its head, as it does on every turn after the first.
    stereo->assign(loop * 2, 0.0f);
    // Samples are added, which is why the buffer starts at zero. With a loop of 960000, sample
    // 960000 lands on 0; a tail longer than the loop would wrap more than once.
    for (std::size_t i = 0; i < total; ++i) {
        const std::size_t j = i % loop;
        (*stereo)[2 * j] += left[i];
        (*stereo)[2 * j + 1] += right[i];
    }
    // Without the offset some samples of the font carry, so the music neither starts nor stops on a thump
    // (a constant taken out leaves the join as it was).
    for (int c = 0; c < 2; ++c) {
        // Summed in double, because a float total over so many samples would lose the small offset
        // being measured.
        double sum = 0;
        for (std::size_t j = 0; j < loop; ++j) sum += (*stereo)[2 * j + c];
        const float mean = static_cast<float>(sum / static_cast<double>(loop));
        for (std::size_t j = 0; j < loop; ++j) (*stereo)[2 * j + c] -= mean;
    }
    return true;
}

// Leaves pcm unchanged when rendering fails, with the reason passed on from renderLoop.
bool synthesizeMusicLoop(const std::string& fileName, const std::string& soundFont, platform::PCM16* pcm, std::string* error) {
    std::vector<float> stereo;
    if (!renderLoop(composeMusic(fileName), soundFont, kMusicSampleRate, &stereo, error)) return false;
    // The level is set on the folded loop, so the added tail counts towards it, and while the
    // samples are still floats, before the conversion to 16 bits.
    setLoudness(stereo, 2, kMusicSampleRate, true, kMusicLoudness, kTruePeakCeiling);
    *pcm = toPCM16(stereo, 2, kMusicSampleRate);
    return true;
}

}  // namespace content
