// The game's music: a loop per screen and per boss, composed by the kit as note data (a chord progression,
// a bass line, an accompaniment, a melody and drums, in the screen's key, tempo and instruments), written
// as a standard MIDI file, and rendered through FluidSynth with a General MIDI sound font.
//
//   const content::Piece piece = content::composeMusic("bg1.m4a");
//   content::writeOutput("bg1.mid", content::midiFile(piece));
//   std::vector<float> stereo;
//   content::renderLoop(piece, "/usr/share/sounds/sf2/TimGM6mb.sf2", 44100, &stereo, &error);
//
// The render is offline and deterministic: one thread, no chorus (its modulation), events on the
// synthesiser's own 64-sample blocks. The loop is rendered once with its tail (released notes, reverb) and
// the tail is added back onto its head, so the end runs into the start as it would on the second turn and
// the join does not click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/AudioCodec.h"

namespace content {

inline constexpr int kMusicSampleRate = 44100;
inline constexpr int kDrumChannel = 9;

struct Note {
    double beat = 0;   // from the loop's start, in quarter notes
    double beats = 1;  // length
    int channel = 0;   // MIDI channel (9: drums)
    int key = 60;
    int velocity = 100;
};

struct Instrument {
    int channel = 0;
    int program = 0;  // General MIDI program (0-based); ignored on the drum channel
    int volume = 100;  // controller 7
    int pan = 64;      // controller 10
    int reverb = 40;   // controller 91
};

struct Piece {
    std::string name;
    double bpm = 120;
    int bars = 8;  // of four beats
    std::vector<Instrument> instruments;
    std::vector<Note> notes;
    double beats() const { return bars * 4.0; }
    double seconds() const { return beats() * 60.0 / bpm; }
};

// The music files the kit composes (every name of the manifest's music).
std::vector<std::string> composedMusic();
// The piece of a music file; an unknown name gets a plain piece of its own key.
Piece composeMusic(const std::string& fileName);

// A standard MIDI file (format 0, 480 ticks a quarter) of the piece.
std::vector<uint8_t> midiFile(const Piece& piece);

// The piece as one seamless loop of interleaved stereo floats at `sampleRate`: exactly the piece's length
// (rounded to a sample), its tail wrapped onto its head, without offset. False with `error` set when
// FluidSynth cannot start or the sound font does not load.
bool renderLoop(const Piece& piece, const std::string& soundFont, int sampleRate, std::vector<float>* stereo,
                std::string* error);

// Composed, rendered and set to the music loudness; 16-bit stereo at `kMusicSampleRate`.
bool synthesizeMusicLoop(const std::string& fileName, const std::string& soundFont, platform::PCM16* pcm,
                         std::string* error);

}  // namespace content
