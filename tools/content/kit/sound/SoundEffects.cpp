#include "sound/SoundEffects.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "util/Hash.h"
#include "sound/Loudness.h"

namespace content {

namespace {

using namespace synth;
using W = Wave;
using F = Filter;

double noteHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

// A few recurring gestures.

// A struck metal or glass partial: quick attack, ringing decay of `seconds`.
Layer ping(double f, double seconds, double level = 1) {
    return tone(W::Sine, f).gate(seconds).adsr(0.001, seconds, 0, 0.03).gain(level);
}
// A coin: a short low note and a ringing high one a fourth up, square-edged and filtered bright.
void coin(Patch& p, double start, double f, double level = 1) {
    p.layers.push_back(tone(W::Square, f).at(start).gate(0.05).adsr(0.001, 0.08, 0.5, 0.01).filtered(F::LowPass, 6000, 6000, 0).gain(0.35 * level));
    p.layers.push_back(tone(W::Square, f * 4.0 / 3.0).at(start + 0.055).gate(0.3).adsr(0.001, 0.3, 0, 0.04).filtered(F::LowPass, 7000, 3000, 0.3).gain(0.35 * level));
    p.layers.push_back(ping(f * 8.0 / 3.0, 0.25, 0.25 * level).at(start + 0.055));
}
// A thump: a sine falling in pitch, the body of a hit or an explosion.
Layer thump(double from, double to, double seconds, double level = 1) {
    return tone(W::Sine, from, to, seconds).gate(0.005).adsr(0.001, seconds, 0, 0.03).gain(level);
}
// A click: a very short bright noise burst.
Layer click(double f, double level = 1) {
    return noise(F::HighPass, f).gate(0.002).adsr(0.0003, 0.008, 0, 0.004).gain(level);
}
// A whoosh: band-passed noise whose centre sweeps, swelling in and out.
Layer whoosh(double from, double to, double seconds, double q = 2.0, double level = 1) {
    return noise(F::BandPass, from, to, seconds, q).gate(seconds * 0.6).adsr(seconds * 0.5, seconds, 0.8, seconds * 0.4).gain(level);
}
// An explosion: noise closing down from bright to dark, a falling thump and crackles.
void explosion(Patch& p, double start, double seconds, double level = 1) {
    p.layers.push_back(noise(F::LowPass, 6000, 150, seconds * 0.8, 0.9).at(start).adsr(0.002, seconds, 0, 0.05).gain(1.1 * level));
    p.layers.push_back(noise(F::BandPass, 900, 400, seconds * 0.6, 0.8).at(start).adsr(0.004, seconds * 0.8, 0, 0.05).gain(0.9 * level));
    p.layers.push_back(thump(170, 50, seconds * 0.5, 0.6 * level).at(start));
    Layer crackle = tone(W::Crackle, 70).at(start + 0.03).adsr(0.01, seconds * 0.6, 0, 0.1).gain(0.15 * level);
    crackle.filtered(F::BandPass, 2500, 900, seconds, 1.2);
    p.layers.push_back(crackle);
    p.drive = 3.0;
}
// A bell arpeggio: `notes` (MIDI) `gap` seconds apart, FM bells of `seconds` each.
void arpeggio(Patch& p, std::initializer_list<double> notes, double start, double gap, double seconds, double ratio = 3.5,
              double index = 2.5, double level = 1) {
    double t = start;
    for (double n : notes) {
        p.layers.push_back(bell(noteHz(n), ratio, index, seconds).at(t).gain(level));
        t += gap;
    }
}

// Semitones above G of the major pentatonic scale (G A B D E), by step (0 the root, 5 the octave).
double pentatonicStep(int step) {
    static const int kSteps[5] = {0, 2, 4, 7, 9};
    return 12 * (step / 5) + kSteps[step % 5];
}

using Builder = std::function<void(Patch&)>;
struct Recipe {
    const char* kind;
    EffectWeight weight;
    Builder build;
};

const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> table = [] {
        std::map<std::string, Recipe> t;
        auto add = [&](const std::string& name, const char* kind, EffectWeight w, Builder b) {
            t[name + ".mp3"] = Recipe{kind, w, std::move(b)};
        };
        const auto S = EffectWeight::Soft, N = EffectWeight::Normal, L = EffectWeight::Strong;

        // ---- buttons and menus
        add("menuClick1", "button", S, [](Patch& p) {  // a light wooden tap
            p.layers.push_back(thump(1900, 950, 0.03, 0.8));
            p.layers.push_back(tone(W::Triangle, 620).gate(0.005).adsr(0.001, 0.06, 0, 0.02).gain(0.6));
            p.layers.push_back(click(3500, 0.5));
        });
        add("menuClick2", "button", S, [](Patch& p) {  // a two-step confirming blip, up a fifth
            p.layers.push_back(tone(W::Square, noteHz(83)).width(0.25).gate(0.045).adsr(0.002, 0.05, 0.5, 0.02).filtered(F::LowPass, 4500, 4500, 0).gain(0.5));
            p.layers.push_back(tone(W::Square, noteHz(90)).width(0.25).at(0.06).gate(0.06).adsr(0.002, 0.08, 0.3, 0.04).filtered(F::LowPass, 5000, 2500, 0.1).gain(0.5));
        });
        add("bigmenumove", "whoosh", S, [](Patch& p) { p.layers.push_back(whoosh(400, 2200, 0.3, 1.5)); });
        add("bigmenu", "button", S, [](Patch& p) {  // the pause panel lands: a soft thud under a chord
            p.layers.push_back(thump(140, 80, 0.12, 0.9));
            for (double n : {72.0, 79.0, 84.0}) p.layers.push_back(tone(W::Triangle, noteHz(n)).at(0.02).gate(0.05).adsr(0.004, 0.3, 0, 0.08).gain(0.25));
        });
        add("levelClick", "button", S, [](Patch& p) {  // a hollow knock
            p.layers.push_back(thump(560, 380, 0.05, 0.9));
            p.layers.push_back(noise(F::BandPass, 1200, 1200, 0, 4).gate(0.01).adsr(0.001, 0.04, 0, 0.01).gain(0.4));
        });
        add("touchbox", "button", S, [](Patch& p) {  // a soft rising bloop
            p.layers.push_back(tone(W::Sine, 260, 720, 0.05).gate(0.04).adsr(0.002, 0.09, 0, 0.03));
        });
        add("releasebox", "button", S, [](Patch& p) {  // the same bloop falling, longer
            p.layers.push_back(tone(W::Sine, 820, 240, 0.12).gate(0.1).adsr(0.002, 0.18, 0, 0.04));
        });
        add("clothesTab", "button", S, [](Patch& p) {  // a papery tick
            p.layers.push_back(noise(F::BandPass, 2600, 2600, 0, 2).gate(0.015).adsr(0.001, 0.03, 0, 0.01));
            p.layers.push_back(tone(W::Triangle, 1400).gate(0.004).adsr(0.001, 0.03, 0, 0.01).gain(0.4));
        });
        add("clothessel", "whoosh", N, [](Patch& p) { p.layers.push_back(whoosh(900, 5000, 0.22, 1.2)); });
        add("vipsel", "chime", N, [](Patch& p) { arpeggio(p, {91, 96}, 0, 0.07, 0.45, 2.0, 3.0); });
        add("shutter", "mechanic", S, [](Patch& p) {  // two clacks of a camera shutter
            p.drive = 2.0;
            p.layers.push_back(noise(F::HighPass, 1800).adsr(0.0005, 0.04, 0, 0.01));
            p.layers.push_back(ping(3100, 0.05, 0.3));
            p.layers.push_back(noise(F::BandPass, 3200, 3200, 0, 3).at(0.085).adsr(0.0005, 0.05, 0, 0.01).gain(0.8));
            p.layers.push_back(ping(2700, 0.06, 0.3).at(0.085));
        });
        add("startpopup", "whoosh", S, [](Patch& p) {  // a panel swooshes up and pops
            p.layers.push_back(whoosh(500, 3000, 0.16, 1.5, 0.8));
            p.layers.push_back(tone(W::Sine, 400, 1300, 0.08).at(0.12).gate(0.03).adsr(0.001, 0.1, 0, 0.03).gain(0.7));
        });
        add("prepare", "beep", N, [](Patch& p) {  // "ready": a short beep and a longer one a fourth up
            p.layers.push_back(tone(W::Sine, noteHz(76)).gate(0.1).adsr(0.004, 0.2, 0.7, 0.03));
            p.layers.push_back(tone(W::Sine, noteHz(81)).at(0.2).gate(0.25).adsr(0.004, 0.3, 0.7, 0.08));
        });
        add("opencell", "mechanic", S, [](Patch& p) {  // a little door creaks open
            p.layers.push_back(tone(W::Saw, 170, 240, 0.4).gate(0.35).adsr(0.05, 0.3, 0.6, 0.08).vibrato(7, 0.8).filtered(F::BandPass, 900, 1300, 0.4, 4).gain(0.8));
            p.layers.push_back(click(2500, 0.4));
        });
        add("streetSub", "coin", N, [](Patch& p) {  // a coin paid out: the chime turned downwards
            p.layers.push_back(tone(W::Square, noteHz(88)).gate(0.05).adsr(0.001, 0.08, 0.5, 0.01).filtered(F::LowPass, 6000, 6000, 0).gain(0.35));
            p.layers.push_back(tone(W::Square, noteHz(83)).at(0.055).gate(0.25).adsr(0.001, 0.25, 0, 0.04).filtered(F::LowPass, 5000, 1500, 0.25).gain(0.35));
        });
        add("heartbeat", "heart", S, [](Patch& p) {  // the lives pop-up's big heart: a soft double beat
            p.layers.push_back(thump(110, 55, 0.1, 1.0));
            p.layers.push_back(thump(95, 50, 0.12, 0.8).at(0.2));
            p.layers.push_back(tone(W::Sine, noteHz(79)).at(0.02).gate(0.04).adsr(0.003, 0.12, 0, 0.04).gain(0.2));
        });
        add("lifelost", "heart", N, [](Patch& p) {  // a life goes: the beat, then a little falling sigh
            p.layers.push_back(thump(120, 55, 0.1, 0.9));
            p.layers.push_back(tone(W::Triangle, noteHz(79), noteHz(72), 0.3).at(0.08).gate(0.3).adsr(0.01, 0.3, 0.5, 0.1).vibrato(5, 0.3).gain(0.5));
        });
        add("activenewlevel", "fanfare", N, [](Patch& p) { arpeggio(p, {84, 88, 91, 96}, 0, 0.06, 0.5, 1.0, 2.0); });
        add("light1", "sparkle", S, [](Patch& p) {
            p.layers.push_back(bell(noteHz(100), 3.5, 4, 0.3));
            p.echoSeconds = 0.07, p.echoFeedback = 0.3, p.echoMix = 0.4;
        });
        add("light2", "sparkle", S, [](Patch& p) {
            p.layers.push_back(bell(noteHz(86), 1.41, 5, 0.7));
            p.layers.push_back(bell(noteHz(93), 1.41, 3, 0.5).at(0.1).gain(0.6));
        });
        add("surivalfail", "fail", N, [](Patch& p) {  // a low minor chord sinking away
            for (double n : {45.0, 48.0, 52.0})
                p.layers.push_back(tone(W::Saw, noteHz(n), noteHz(n - 2), 1.0).gate(0.9).adsr(0.05, 0.8, 0.5, 0.3).filtered(F::LowPass, 1400, 300, 1.1, 1.2).detune(9).gain(0.4));
        });
        add("fast", "magic", N, [](Patch& p) {  // speeding up: a rising buzz
            p.layers.push_back(tone(W::Saw, 180, 1100, 0.4).gate(0.4).adsr(0.02, 0.3, 0.7, 0.06).filtered(F::LowPass, 1200, 5000, 0.4).tremolo(22, 0.5));
        });
        add("refreshColor", "magic", N, [](Patch& p) {  // colours shuffle: a shimmering rise
            for (double n : {79.0, 83.0, 86.0, 91.0})
                p.layers.push_back(tone(W::Sine, noteHz(n - 5), noteHz(n), 0.5).gate(0.45).adsr(0.1, 0.4, 0.5, 0.15).tremolo(11, 0.6).gain(0.35));
        });

        // ---- the gun
        add("swapbullet", "shot", S, [](Patch& p) {  // the two balls flip: a quick up-down flick
            p.layers.push_back(tone(W::Triangle, 700, 1150, 0.05).gate(0.045).adsr(0.002, 0.05, 0.3, 0.02));
            p.layers.push_back(tone(W::Triangle, 1150, 760, 0.05).at(0.06).gate(0.04).adsr(0.002, 0.05, 0.3, 0.03));
            p.layers.push_back(noise(F::BandPass, 3000, 3000, 0, 1.5).gate(0.03).adsr(0.002, 0.04, 0, 0.02).gain(0.15));
        });
        add("bulletleave", "shot", N, [](Patch& p) {  // a ball whips out of the gun
            p.drive = 2.0;
            p.layers.push_back(noise(F::BandPass, 5200, 900, 0.12, 2.5).adsr(0.001, 0.16, 0, 0.03));
            p.layers.push_back(thump(430, 170, 0.12, 0.5));
        });
        add("slow2", "shot", N, [](Patch& p) {  // a slow ball: a heavier, lower push
            p.layers.push_back(noise(F::BandPass, 1600, 280, 0.25, 2).gate(0.08).adsr(0.01, 0.25, 0, 0.06));
            p.layers.push_back(tone(W::Sine, 260, 85, 0.3).gate(0.1).adsr(0.005, 0.3, 0, 0.06).gain(0.8));
        });
        add("startgunappear", "mechanic", N, [](Patch& p) {  // the gun rises into place and locks
            p.layers.push_back(tone(W::Sine, 85, 230, 0.22).gate(0.2).adsr(0.02, 0.25, 0.4, 0.05).gain(0.8));
            p.layers.push_back(whoosh(350, 2600, 0.25, 1.5, 0.6));
            p.layers.push_back(bell(660, 1.41, 3, 0.3).at(0.22).gain(0.6));
            p.layers.push_back(click(2000, 0.5).at(0.22));
        });
        add("biggun", "cannon", L, [](Patch& p) {  // the big gun fires: a deep boom and a crack
            explosion(p, 0, 0.7);
            p.layers.push_back(noise(F::HighPass, 2500).gate(0.01).adsr(0.0005, 0.03, 0, 0.01).gain(0.6));
        });
        add("singlePoint", "cannon", N, [](Patch& p) {  // the laser: a falling FM zap
            p.layers.push_back(tone(W::Sine, 2600, 280, 0.22).gate(0.18).adsr(0.002, 0.2, 0.4, 0.05).fm(0.51, 5, 1, 0.22));
            p.layers.push_back(tone(W::Saw, 1300, 140, 0.22).gate(0.15).adsr(0.002, 0.2, 0.3, 0.05).filtered(F::LowPass, 5000, 800, 0.2).gain(0.3));
        });
        add("lightline_click", "cannon", S, [](Patch& p) {  // the laser chosen: an electric zip upwards
            p.layers.push_back(tone(W::Saw, 700, 3200, 0.1).gate(0.09).adsr(0.002, 0.1, 0.3, 0.03).filtered(F::LowPass, 5500, 5500, 0).gain(0.6));
            p.layers.push_back(click(3000, 0.5));
        });
        add("boom_click", "cannon", S, [](Patch& p) {  // the bomb chosen: a click and a low knock
            p.layers.push_back(click(2500, 0.6));
            p.layers.push_back(thump(190, 70, 0.12, 1.0));
        });

        // ---- balls meeting
        add("ballhitball", "hit", S, [](Patch& p) {  // two glassy balls clack
            p.layers.push_back(ping(2380, 0.035));
            p.layers.push_back(ping(3910, 0.025, 0.6));
            p.layers.push_back(ping(1510, 0.05, 0.5));
            p.layers.push_back(click(4000, 0.5));
        });
        add("bullethitball", "hit", N, [](Patch& p) {  // the shot ball lands in the chain: a fuller knock
            p.drive = 1.5;
            p.layers.push_back(ping(1250, 0.1));
            p.layers.push_back(ping(2090, 0.07, 0.6));
            p.layers.push_back(thump(230, 140, 0.08, 0.5));
            p.layers.push_back(noise(F::BandPass, 2000, 2000, 0, 1).gate(0.006).adsr(0.0005, 0.02, 0, 0.01).gain(0.5));
        });

        // ---- clears, rising with the combo (the game raises their pitch)
        add("ballclear", "pop", N, [](Patch& p) {  // balls burst: a bubbly pop and a small sparkle
            p.layers.push_back(tone(W::Sine, 260, 1000, 0.08).adsr(0.001, 0.16, 0, 0.03));
            p.layers.push_back(noise(F::BandPass, 2200, 2200, 0, 1.2).adsr(0.001, 0.06, 0, 0.01).gain(0.5));
            p.layers.push_back(bell(noteHz(84), 3.0, 2.5, 0.25).at(0.05).gain(0.3));
        });
        add("ballclearcombo", "clear", N, [](Patch& p) {  // a combo: the pop opens into a ringing major chord
            p.layers.push_back(tone(W::Sine, 420, 1400, 0.05).gate(0.02).adsr(0.001, 0.1, 0, 0.03).gain(0.8));
            arpeggio(p, {84, 88, 91, 96}, 0.03, 0.035, 0.45, 2.0, 2.0, 0.55);
            p.echoSeconds = 0.11, p.echoFeedback = 0.3, p.echoMix = 0.3;
        });
        add("gapbonus", "chime", N, [](Patch& p) { arpeggio(p, {88, 95}, 0, 0.1, 0.4, 1.0, 2.5); });
        add("samecolorclear", "magic", N, [](Patch& p) {  // a colour clears itself: a shimmering chord
            for (double n : {84.0, 88.0, 91.0, 95.0})
                p.layers.push_back(tone(W::Sine, noteHz(n)).gate(0.9).adsr(0.15, 0.6, 0.6, 0.3).tremolo(9, 0.5).detune(8).gain(0.35));
        });
        add("magicbonusclear", "magic", N, [](Patch& p) {  // a magic ball: a pentatonic run of bells
            arpeggio(p, {79, 81, 84, 86, 88, 91}, 0, 0.05, 0.3, 3.5, 2.0, 0.6);
            p.echoSeconds = 0.09, p.echoFeedback = 0.35, p.echoMix = 0.4;
        });
        add("angry0", "voice", N, [](Patch& p) {  // the combo breaks: a grumble
            p.layers.push_back(tone(W::Saw, 135, 92, 0.4).gate(0.38).adsr(0.03, 0.2, 0.7, 0.12).filtered(F::LowPass, 950, 380, 0.4, 2.0).vibrato(9, 0.6).detune(15));
        });
        add("wow_jiu", "voice", N, [](Patch& p) {  // a cloud recolours the ball: a vowel-like "wow"
            p.layers.push_back(tone(W::Saw, 210, 270, 0.3).gate(0.35).adsr(0.04, 0.3, 0.7, 0.1).filtered(F::BandPass, 450, 1700, 0.3, 5).vibrato(5, 0.3));
            p.layers.push_back(tone(W::Saw, 210, 270, 0.3).gate(0.35).adsr(0.04, 0.3, 0.7, 0.1).filtered(F::LowPass, 500, 700, 0.3).gain(0.5));
        });
        for (int i = 0; i <= 12; ++i) {
            // Cheerful chirps climbing the major pentatonic scale from G4: the higher the number, the higher.
            const double root = noteHz(67 + pentatonicStep(i));
            add("happy" + std::to_string(i), "happy", N, [root](Patch& p) {
                p.layers.push_back(tone(W::Triangle, root * 0.94, root, 0.02).gate(0.05).adsr(0.002, 0.16, 0, 0.04));
                p.layers.push_back(tone(W::Square, root).width(0.3).gate(0.04).adsr(0.002, 0.08, 0, 0.03).filtered(F::LowPass, root * 4, root * 4, 0).gain(0.25));
                p.layers.push_back(tone(W::Triangle, root * 1.5).at(0.065).gate(0.06).adsr(0.002, 0.2, 0, 0.05));
                p.layers.push_back(ping(root * 3, 0.15, 0.2).at(0.065));
            });
        }

        // ---- the chain
        add("rollin", "rumble", N, [](Patch& p) {  // the chain rolls in: a rumble with rattling balls
            p.layers.push_back(noise(F::LowPass, 320).gate(1.2).adsr(0.25, 0.5, 0.8, 0.3));
            Layer rattle = tone(W::Crackle, 35).gate(1.2).adsr(0.25, 0.5, 0.8, 0.3).gain(0.5);
            rattle.filtered(F::BandPass, 1800, 1800, 0, 2);
            p.layers.push_back(rattle);
            p.layers.push_back(tone(W::Sine, 55).gate(1.2).adsr(0.3, 0.5, 0.8, 0.3).tremolo(6, 0.5).gain(0.5));
        });
        add("obelvoiceback", "whoosh", N, [](Patch& p) {  // the chain pulls back: a falling whoosh
            p.layers.push_back(whoosh(3000, 450, 0.4, 3));
            p.layers.push_back(tone(W::Saw, 300, 120, 0.4).gate(0.3).adsr(0.05, 0.3, 0.6, 0.1).filtered(F::LowPass, 800, 800, 0).gain(0.35));
        });
        add("ball_back", "whoosh", N, [](Patch& p) {  // balls sucked backwards: a rising swell cut short
            p.layers.push_back(noise(F::BandPass, 700, 4200, 0.3, 2).gate(0.3).adsr(0.25, 0.3, 1, 0.03));
            p.layers.push_back(tone(W::Sine, 220, 640, 0.3).gate(0.3).adsr(0.25, 0.3, 1, 0.03).gain(0.4));
        });
        add("endWarning", "warning", N, [](Patch& p) {  // the chain nears the hole: three soft two-tone beeps
            for (int i = 0; i < 3; ++i)
                p.layers.push_back(tone(W::Square, i % 2 ? noteHz(77) : noteHz(81)).at(0.14 * i).gate(0.08).adsr(0.006, 0.1, 0.7, 0.02).filtered(F::LowPass, 2800, 2800, 0).gain(0.5));
        });
        add("endstar", "sparkle", S, [](Patch& p) {  // one star of the end run (played ever higher)
            p.layers.push_back(ping(noteHz(96), 0.09));
            p.layers.push_back(ping(noteHz(103), 0.05, 0.4));
        });
        add("startlight", "sparkle", S, [](Patch& p) {  // a light along the path (and a star filling)
            p.layers.push_back(tone(W::Sine, noteHz(89), noteHz(91), 0.02).gate(0.01).adsr(0.001, 0.15, 0, 0.03));
            p.layers.push_back(bell(noteHz(91), 2.0, 1.5, 0.12).gain(0.4));
        });
        add("levelStart", "fanfare", L, [](Patch& p) {  // the level begins: a bright rising call
            double t = 0;
            for (double n : {67.0, 72.0, 76.0}) {
                p.layers.push_back(tone(W::Square, noteHz(n)).width(0.3).at(t).gate(0.07).adsr(0.003, 0.1, 0.6, 0.03).filtered(F::LowPass, 3500, 3500, 0).gain(0.4));
                t += 0.1;
            }
            p.layers.push_back(tone(W::Square, noteHz(79)).width(0.3).at(t).gate(0.35).adsr(0.003, 0.4, 0.6, 0.2).filtered(F::LowPass, 4000, 2000, 0.5).vibrato(5.5, 0.15).gain(0.4));
            p.layers.push_back(tone(W::Triangle, noteHz(55)).at(t).gate(0.3).adsr(0.005, 0.4, 0.5, 0.15).gain(0.5));
            p.layers.push_back(noise(F::HighPass, 7000).at(t).gate(0.02).adsr(0.002, 0.5, 0, 0.1).gain(0.15));
        });

        // ---- the level's end
        add("endlabel1", "impact", L, [](Patch& p) {  // the first end letter slams in
            p.drive = 2.5;
            p.layers.push_back(thump(180, 70, 0.2, 0.7));
            p.layers.push_back(tone(W::Triangle, 330, 160, 0.15).adsr(0.001, 0.22, 0, 0.03).gain(0.5));
            p.layers.push_back(noise(F::BandPass, 1400, 500, 0.2, 0.9).adsr(0.001, 0.25, 0, 0.03).gain(0.8));
        });
        add("endlabel2", "impact", L, [](Patch& p) {  // the second: higher, with a ringing cymbal
            p.drive = 2.0;
            p.layers.push_back(thump(260, 110, 0.12, 0.45));
            p.layers.push_back(noise(F::HighPass, 5000).adsr(0.001, 0.6, 0, 0.05).gain(0.5));
            p.layers.push_back(bell(noteHz(84), 1.41, 3, 0.5).gain(0.7));
        });
        add("star_explore", "sparkle", N, [](Patch& p) {  // a star bursts on the score bar
            p.layers.push_back(noise(F::HighPass, 6500, 2200, 0.35).gate(0.02).adsr(0.002, 0.35, 0, 0.05).gain(0.6));
            arpeggio(p, {100, 95, 88}, 0.01, 0.06, 0.4, 3.5, 3.0, 0.5);
            p.echoSeconds = 0.08, p.echoFeedback = 0.3, p.echoMix = 0.35;
        });
        add("winfailscorefly", "whoosh", S, [](Patch& p) {  // the score flies up
            p.layers.push_back(whoosh(600, 4200, 0.32, 4));
            p.layers.push_back(tone(W::Sine, 500, 1600, 0.3).gate(0.2).adsr(0.1, 0.25, 0.5, 0.06).gain(0.25));
        });
        add("winfaildrop", "impact", S, [](Patch& p) {  // something lands on the end screen
            p.layers.push_back(thump(330, 90, 0.1, 1.0));
            p.layers.push_back(noise(F::LowPass, 900).gate(0.01).adsr(0.001, 0.05, 0, 0.01).gain(0.5));
        });
        add("win", "fanfare", L, [](Patch& p) {  // victory: a short jingle up the major chord
            const double notes[] = {76, 79, 84, 88};
            for (int i = 0; i < 4; ++i) {
                const double len = i == 3 ? 0.9 : 0.08;
                p.layers.push_back(tone(W::Square, noteHz(notes[i])).width(0.25).at(0.12 * i).gate(len).adsr(0.003, 0.15, 0.7, 0.15).filtered(F::LowPass, 5000, 5000, 0).vibrato(i == 3 ? 6 : 0, 0.12).gain(0.35));
                p.layers.push_back(tone(W::Triangle, noteHz(notes[i] - 12)).at(0.12 * i).gate(len).adsr(0.003, 0.15, 0.7, 0.15).gain(0.4));
            }
            p.layers.push_back(tone(W::Triangle, noteHz(48)).at(0.36).gate(0.9).adsr(0.005, 0.4, 0.6, 0.2).gain(0.6));
            p.layers.push_back(noise(F::HighPass, 6000).at(0.36).gate(0.02).adsr(0.002, 0.7, 0, 0.1).gain(0.2));
        });
        add("fail", "fail", N, [](Patch& p) {  // defeat: a drooping "wah-wah-wah-waah"
            const double notes[] = {67, 66, 65, 64};
            for (int i = 0; i < 4; ++i) {
                const double len = i == 3 ? 0.75 : 0.26;
                Layer l = tone(W::Saw, noteHz(notes[i])).at(0.3 * i).gate(len).adsr(0.03, 0.3, 0.7, 0.12).filtered(F::LowPass, 500, 1600, 0.12, 3).gain(0.6);
                if (i == 3) l.vibrato(6, 0.35);
                p.layers.push_back(l);
            }
        });
        add("starshow", "sparkle", N, [](Patch& p) {  // a star of the result lights up
            p.layers.push_back(tone(W::Sine, noteHz(84), noteHz(96), 0.08).gate(0.06).adsr(0.002, 0.08, 0.5, 0.03).gain(0.6));
            p.layers.push_back(bell(noteHz(96), 2.0, 3, 0.5).at(0.07));
            p.echoSeconds = 0.1, p.echoFeedback = 0.3, p.echoMix = 0.3;
        });
        add("starnotshow", "impact", S, [](Patch& p) {  // a star stays dark: a dull thunk
            p.layers.push_back(tone(W::Triangle, 230, 170, 0.1).gate(0.02).adsr(0.002, 0.15, 0, 0.03).filtered(F::LowPass, 600, 600, 0));
            p.layers.push_back(noise(F::LowPass, 500).gate(0.01).adsr(0.001, 0.05, 0, 0.01).gain(0.5));
        });
        add("winfaillabelCounter", "tick", S, [](Patch& p) {  // the counter ticks
            p.layers.push_back(tone(W::Square, 2200).gate(0.006).adsr(0.0005, 0.02, 0, 0.006).filtered(F::LowPass, 6000, 6000, 0));
        });
        add("CountDown", "beep", N, [](Patch& p) {  // a count-down beep
            p.layers.push_back(tone(W::Sine, noteHz(84)).gate(0.12).adsr(0.004, 0.2, 0.8, 0.04));
            p.layers.push_back(tone(W::Sine, noteHz(96)).gate(0.12).adsr(0.004, 0.2, 0.8, 0.04).gain(0.15));
        });
        add("hukoutuoxian+3", "fanfare", N, [](Patch& p) {  // three more balls' room: a power-up
            arpeggio(p, {76, 81, 88}, 0, 0.08, 0.35, 1.0, 3.0, 0.8);
            p.layers.push_back(tone(W::Sine, noteHz(76), noteHz(88), 0.24).gate(0.24).adsr(0.01, 0.3, 0.3, 0.1).tremolo(16, 0.4).gain(0.3));
        });

        // ---- the map and gold
        add("ditu_unlocked", "chime", N, [](Patch& p) {  // a stage unlocks: a lock's click and a rising chord
            p.layers.push_back(click(2500, 0.7));
            p.layers.push_back(thump(1200, 700, 0.02, 0.5));
            arpeggio(p, {84, 88, 91, 96}, 0.12, 0.07, 0.5, 1.0, 2.0, 0.7);
            p.echoSeconds = 0.12, p.echoFeedback = 0.25, p.echoMix = 0.3;
        });
        add("ditu_gold", "coin", N, [](Patch& p) { coin(p, 0, noteHz(83)); });
        add("levelgold", "coin", N, [](Patch& p) {  // a handful of coins
            coin(p, 0, noteHz(88), 0.8);
            coin(p, 0.12, noteHz(91), 0.7);
            coin(p, 0.21, noteHz(86), 0.6);
        });
        add("streetgolddrop", "coin", N, [](Patch& p) {  // coins fall and bounce, ever lower
            double t = 0, level = 1;
            for (double n : {96.0, 93.0, 91.0, 88.0}) {
                p.layers.push_back(ping(noteHz(n), 0.2, level).at(t));
                p.layers.push_back(ping(noteHz(n) * 2.76, 0.08, 0.4 * level).at(t));
                t += 0.11 - 0.015 * (96 - n) / 3;
                level *= 0.8;
            }
        });
        add("vip_1", "coin", N, [](Patch& p) {  // a purchase: the till's rattle and a bright ka-ching
            Layer till = tone(W::Crackle, 250).gate(0.08).adsr(0.002, 0.1, 0, 0.02).gain(0.5);
            till.filtered(F::HighPass, 2500, 2500, 0);
            p.layers.push_back(till);
            arpeggio(p, {100, 105}, 0.1, 0.06, 0.6, 2.0, 3.0, 0.8);
        });
        add("doublescore", "chime", N, [](Patch& p) {  // double points: the same chime, an octave higher
            arpeggio(p, {84, 96}, 0, 0.12, 0.4, 1.0, 2.0);
            p.layers.push_back(noise(F::HighPass, 8000).at(0.12).gate(0.01).adsr(0.001, 0.2, 0, 0.05).gain(0.15));
        });
        add("time_plus3", "chime", N, [](Patch& p) {  // more time: tick, tock and a bell
            p.layers.push_back(thump(1300, 1100, 0.01, 0.7));
            p.layers.push_back(thump(950, 800, 0.01, 0.7).at(0.13));
            p.layers.push_back(bell(noteHz(93), 1.0, 2.0, 0.5).at(0.26));
        });
        add("subScore", "warning", N, [](Patch& p) {  // points lost: two notes falling a fifth
            p.layers.push_back(tone(W::Square, noteHz(67)).gate(0.12).adsr(0.004, 0.15, 0.6, 0.04).filtered(F::LowPass, 1800, 1800, 0).gain(0.5));
            p.layers.push_back(tone(W::Square, noteHz(60)).at(0.17).gate(0.2).adsr(0.004, 0.2, 0.6, 0.08).filtered(F::LowPass, 1600, 900, 0.2).vibrato(6, 0.2).gain(0.5));
        });

        // ---- magic balls and props
        add("slow", "magic", N, [](Patch& p) {  // everything slows: a wobbling fall
            p.layers.push_back(tone(W::Triangle, 950, 210, 0.7).gate(0.6).adsr(0.01, 0.6, 0.6, 0.15).vibrato(5, 0.5));
        });
        add("stop", "magic", N, [](Patch& p) {  // the chain freezes: an icy crack and crystal bells
            p.layers.push_back(noise(F::HighPass, 7000).gate(0.03).adsr(0.001, 0.2, 0, 0.05).gain(0.6));
            p.layers.push_back(bell(2960, 1.73, 6, 0.6).gain(0.6));
            p.layers.push_back(bell(3951, 1.73, 4, 0.45).at(0.05).gain(0.4));
        });
        add("back", "magic", N, [](Patch& p) {  // the chain reverses: a warbling rewind
            p.layers.push_back(tone(W::Saw, 620, 300, 0.45).gate(0.4).adsr(0.02, 0.4, 0.7, 0.08).vibrato(14, 2).filtered(F::LowPass, 1500, 1500, 0));
        });
        add("printer", "mechanic", S, [](Patch& p) {  // the printer ball runs: fast clicks over a motor
            Layer clicks = tone(W::Crackle, 120).gate(0.5).adsr(0.01, 0.5, 0.9, 0.05);
            clicks.filtered(F::BandPass, 3000, 3000, 0, 2);
            p.layers.push_back(clicks);
            p.layers.push_back(tone(W::Square, 60).gate(0.5).adsr(0.02, 0.5, 0.9, 0.05).filtered(F::LowPass, 300, 300, 0).gain(0.4));
        });
        add("xuanzhuan", "magic", N, [](Patch& p) {  // the gun spins: a whirl
            p.layers.push_back(noise(F::BandPass, 1400, 2400, 0.7, 3).gate(0.65).adsr(0.05, 0.6, 0.8, 0.12).tremolo(8, 0.8));
            p.layers.push_back(tone(W::Sine, 300, 600, 0.7).gate(0.65).adsr(0.05, 0.6, 0.8, 0.12).vibrato(8, 1.5).gain(0.3));
        });
        add("bomb", "cannon", L, [](Patch& p) {  // a lit fuse, then the blast
            Layer fuse = tone(W::Crackle, 400).gate(0.3).adsr(0.02, 0.3, 0.9, 0.02).gain(0.4);
            fuse.filtered(F::HighPass, 4500, 4500, 0);
            p.layers.push_back(fuse);
            p.layers.push_back(noise(F::HighPass, 5000).gate(0.3).adsr(0.02, 0.3, 0.9, 0.02).gain(0.15));
            explosion(p, 0.3, 0.8);
        });
        add("boom", "cannon", L, [](Patch& p) { explosion(p, 0, 0.9); });  // a ball blows up the chain
        add("boom_ball", "cannon", N, [](Patch& p) {  // a bomb ball pops: a small, higher blast
            p.drive = 2.0;
            p.layers.push_back(noise(F::LowPass, 4000, 350, 0.3).adsr(0.002, 0.35, 0, 0.05));
            p.layers.push_back(noise(F::BandPass, 1300, 600, 0.25, 0.8).adsr(0.002, 0.3, 0, 0.05).gain(0.8));
            p.layers.push_back(thump(220, 90, 0.2, 0.5));
        });
        for (int i = 1; i <= 5; ++i) {
            // The ball eater's chomps, each a little higher.
            const double f = 150 * std::pow(2.0, 3.0 * (i - 1) / 12.0);
            add("eatc" + std::to_string(i), "eater", N, [f](Patch& p) {
                p.drive = 2.0;
                p.layers.push_back(noise(F::LowPass, f * 6, f * 3, 0.1, 1.5).adsr(0.002, 0.16, 0, 0.02));
                p.layers.push_back(noise(F::BandPass, f * 8, f * 8, 0, 2).at(0.04).adsr(0.002, 0.08, 0, 0.02).gain(0.6));
                p.layers.push_back(thump(f * 2.0, f * 1.1, 0.1, 0.6));
            });
        }
        add("eatcStart", "eater", N, [](Patch& p) {  // the eater wakes: a rising growl
            p.layers.push_back(tone(W::Saw, 70, 150, 0.5).gate(0.5).adsr(0.06, 0.5, 0.8, 0.1).filtered(F::LowPass, 300, 1300, 0.5, 3).vibrato(11, 0.6));
            p.layers.push_back(noise(F::LowPass, 500).gate(0.5).adsr(0.06, 0.5, 0.6, 0.1).gain(0.3));
        });
        add("dage1", "boss", N, [](Patch& p) {  // the eater is full: a deep burp and a thud
            p.layers.push_back(tone(W::Saw, 95, 58, 0.35).gate(0.3).adsr(0.02, 0.3, 0.7, 0.08).filtered(F::LowPass, 600, 350, 0.3, 4).vibrato(13, 1.0));
            p.layers.push_back(thump(120, 50, 0.15, 0.8).at(0.32));
        });
        add("xecf", "boss", N, [](Patch& p) {  // a cursed ball: an uneasy FM moan
            p.layers.push_back(tone(W::Sine, 185, 165, 0.6).gate(0.55).adsr(0.05, 0.6, 0.7, 0.15).fm(1.414, 5, 1, 0.6).vibrato(4, 1.0));
            p.layers.push_back(noise(F::LowPass, 400).gate(0.55).adsr(0.1, 0.5, 0.5, 0.15).gain(0.3));
        });
        add("evilly_ball", "boss", N, [](Patch& p) {  // an evil ball: a tritone that sags
            for (double f : {233.0, 330.0})
                p.layers.push_back(tone(W::Saw, f, f * 0.85, 0.7).gate(0.6).adsr(0.03, 0.6, 0.7, 0.15).filtered(F::LowPass, 900, 500, 0.7, 3).tremolo(6, 0.5).detune(12).gain(0.5));
        });
        return t;
    }();
    return table;
}

}  // namespace

double effectLoudness(EffectWeight weight) {
    switch (weight) {
        case EffectWeight::Soft: return -19.0;
        case EffectWeight::Strong: return -16.0;
        default: return -17.5;
    }
}

EffectDesign effectDesign(const std::string& fileName) {
    EffectDesign d;
    auto it = recipes().find(fileName);
    if (it == recipes().end()) {
        // A name the kit has no design for still sounds, as a soft blip of a pitch of its own.
        d.kind = "other";
        d.weight = EffectWeight::Soft;
        const double f = 300.0 * std::pow(2.0, (stableHash(fileName) % 36) / 12.0);
        d.patch.layers.push_back(tone(W::Triangle, f).gate(0.08).adsr(0.003, 0.15, 0, 0.05));
        return d;
    }
    d.kind = it->second.kind;
    d.weight = it->second.weight;
    it->second.build(d.patch);
    return d;
}

std::string effectKind(const std::string& fileName) { return effectDesign(fileName).kind; }

std::vector<std::string> designedEffects() {
    std::vector<std::string> names;
    for (const auto& [name, recipe] : recipes()) names.push_back(name);
    return names;
}

namespace {

// The sounding part of an effect: from the first to the last frame above -60 dBFS, so a codec's silent
// padding (or a long quiet tail) does not water down how loud the effect is while it sounds.
std::vector<float> soundingPart(const std::vector<float>& samples, int channels) {
    constexpr float kQuiet = 0.001f;
    const std::size_t n = samples.size() / static_cast<std::size_t>(channels);
    std::size_t first = n, last = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            if (std::abs(samples[i * channels + c]) > kQuiet) first = std::min(first, i), last = i;
    if (first >= n) return {};
    return std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(first * channels),
                              samples.begin() + static_cast<std::ptrdiff_t>((last + 1) * channels));
}

std::vector<float> toFloat(const platform::PCM16& pcm) {
    std::vector<float> x(pcm.samples.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(pcm.samples[i] / 32768.0);
    return x;
}

}  // namespace

double soundLoudness(const std::vector<float>& samples, int channels, int sampleRate, bool music) {
    if (music) return measureLoudness(samples, channels, sampleRate, true).integrated;
    const std::vector<float> part = soundingPart(samples, channels);
    return part.empty() ? kSilence : measureLoudness(part, channels, sampleRate, true).momentaryMax;
}

double soundLoudness(const platform::PCM16& pcm, bool music) {
    return soundLoudness(toFloat(pcm), pcm.channels, pcm.sampleRate, music);
}

double setLoudness(std::vector<float>& samples, int channels, int sampleRate, bool music, double target, double ceiling) {
    const double now = soundLoudness(samples, channels, sampleRate, music);
    if (now <= kSilence) return 1.0;
    double gain = std::pow(10.0, (target - now) / 20.0);
    const double peak = measureLoudness(samples, channels, sampleRate, music).truePeak;
    if (peak * gain > ceiling) gain = ceiling / peak;
    for (float& v : samples) v = static_cast<float>(v * gain);
    return gain;
}

platform::PCM16 toPCM16(const std::vector<float>& samples, int channels, int sampleRate) {
    platform::PCM16 pcm;
    pcm.channels = channels;
    pcm.sampleRate = sampleRate;
    pcm.samples.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm.samples[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i] * 32767.0, -32768.0, 32767.0)));
    return pcm;
}

platform::PCM16 synthesizeEffect(const std::string& fileName) {
    const EffectDesign d = effectDesign(fileName);
    std::vector<float> mono = synth::render(d.patch, kEffectSampleRate, stableHash(fileName));
    setLoudness(mono, 1, kEffectSampleRate, false, effectLoudness(d.weight), kTruePeakCeiling);
    // Silence after a click: an mp3 of a few frames only is not always recognised as one when opened.
    mono.resize(std::max(mono.size(), static_cast<std::size_t>(kEffectMinimumSeconds * kEffectSampleRate)), 0.0f);
    return toPCM16(mono, 1, kEffectSampleRate);
}

}  // namespace content
