// Makes the bundle's sounds and the intro movie: every effect of the manifest from its synthesiser patch
// (".mp3"), every music file a loop composed as note data (written beside as a MIDI file) and rendered
// through FluidSynth with the sound font given (".mp3" or ".m4a" as its name says), each set to its
// loudness; and "start.mov". With --report, every sound file is decoded back and measured: a table of
// loudness and true peak. With --measure-only, nothing is made: the sound files already in the bundle folder
// are measured into the report (another build's bundle, for a before-and-after).
//
//   soundgen --manifest tools/content/manifest.txt --bundle-dir BUNDLE --sound-font FILE.sf2
//            [--notes-dir DIR] [--report FILE] [--stamp FILE]
//   soundgen --manifest tools/content/manifest.txt --bundle-dir BUNDLE --report FILE --measure-only
#include <cstdio>
#include <filesystem>
#include <string>

#include "sound/Loudness.h"
#include "util/Manifest.h"
#include "bundle/Movie.h"
#include "sound/Music.h"
#include "util/Output.h"
#include "sound/SoundEffects.h"
#include "platform/CommandLine.h"

using namespace content;

namespace {

// One line of the report: what a player hears of the file as shipped (after the codec).
std::string reportLine(const std::string& bundleDir, const Entry& e, bool music, const std::string& kind) {
    platform::PCM16 pcm;
    std::string error;
    char line[256];
    if (!platform::decodeAudioFile(bundleDir + "/" + e.name, pcm, &error)) {
        std::snprintf(line, sizeof line, "%-26s does not decode: %s\n", e.name.c_str(), error.c_str());
        return line;
    }
    const Loudness l = measureLoudness(pcm, music);
    std::snprintf(line, sizeof line, "%-26s %-9s %6.2f s  %7.2f LUFS  true peak %6.2f dBTP\n", e.name.c_str(),
                  kind.c_str(), l.seconds, soundLoudness(pcm, music),
                  toDecibels(l.truePeak));
    return line;
}

std::string soundReport(const Manifest& manifest, const std::string& bundleDir) {
    std::string text = "# Loudness of every sound file as shipped (decoded back). Effects: the loudest 400 ms of the\n"
                       "# sounding part, looped; music: integrated over the loop, played looped.\n";
    for (const Entry* e : manifest.ofKind("music")) text += reportLine(bundleDir, *e, true, "music");
    for (const Entry* e : manifest.ofKind("movie")) text += reportLine(bundleDir, *e, true, "movie");
    for (const Entry* e : manifest.ofKind("sound")) text += reportLine(bundleDir, *e, false, effectKind(e->name));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath, bundleDir, soundFont, notesDir, report, stamp;
    bool measureOnly = false;
    platform::CommandLine cl("soundgen",
                             "usage: soundgen --manifest FILE --bundle-dir DIR --sound-font FILE [--notes-dir DIR] "
                             "[--report FILE] [--stamp FILE]\n"
                             "       soundgen --manifest FILE --bundle-dir DIR --report FILE --measure-only\n");
    cl.text("--manifest", "FILE", &manifestPath)
        .text("--bundle-dir", "DIR", &bundleDir)
        .text("--sound-font", "FILE", &soundFont)
        .text("--notes-dir", "DIR", &notesDir)
        .text("--report", "FILE", &report)
        .text("--stamp", "FILE", &stamp)
        .flag("--measure-only", &measureOnly);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    for (const auto& [name, value] : {std::pair<const char*, std::string*>{"--manifest", &manifestPath},
                                      {"--bundle-dir", &bundleDir}, {"--sound-font", &soundFont}, {"--report", &report}})
        if (value->empty() && (name != std::string("--sound-font") || !measureOnly) &&
            (name != std::string("--report") || measureOnly))
            return cl.refuse(std::string(name) + " is required");
    Manifest manifest;
    std::string error;
    if (!readManifest(manifestPath, &manifest, &error)) {
        std::fprintf(stderr, "soundgen: %s\n", error.c_str());
        return 1;
    }
    if (measureOnly) return writeOutput(report, soundReport(manifest, bundleDir)) ? 0 : 1;
    // The encoders write their files directly: the folder must exist (this step may run before any other).
    std::error_code ec;
    std::filesystem::create_directories(bundleDir, ec);
    bool ok = true;
    for (const Entry* e : manifest.ofKind("sound")) {
        if (!platform::encodeAudioFile(bundleDir + "/" + e->name, synthesizeEffect(e->name), 96000, &error)) {
            std::fprintf(stderr, "soundgen: %s: %s\n", e->name.c_str(), error.c_str());
            ok = false;
        }
    }
    for (const Entry* e : manifest.ofKind("music")) {
        if (!notesDir.empty()) {
            const std::string stem = std::filesystem::path(e->name).stem().string();
            ok = writeOutput(notesDir + "/" + stem + ".mid", midiFile(composeMusic(e->name))) && ok;
        }
        platform::PCM16 pcm;
        if (!synthesizeMusicLoop(e->name, soundFont, &pcm, &error) ||
            !platform::encodeAudioFile(bundleDir + "/" + e->name, pcm, 128000, &error)) {
            std::fprintf(stderr, "soundgen: %s: %s\n", e->name.c_str(), error.c_str());
            ok = false;
        }
    }
    for (const Entry* e : manifest.ofKind("movie")) {
        if (!writeIntroMovie(bundleDir + "/" + e->name, &error)) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            ok = false;
        }
    }
    if (!ok) return 1;
    if (!report.empty()) {
        if (!writeOutput(report, soundReport(manifest, bundleDir))) return 1;
    }
    if (!stamp.empty()) writeStamp(stamp);
    return 0;
}
