// Synthesizes the bundle's sounds and the intro movie: every effect of the manifest a short tone of its own
// pitch (".mp3"), every music file a few seconds of looping chords (".mp3" or ".m4a" as its name says), and
// "start.mov".
//
//   soundgen --manifest tools/content/manifest.txt --bundle-dir BUNDLE [--stamp FILE]
#include <cstdio>
#include <filesystem>
#include <string>

#include "BundleData.h"
#include "Manifest.h"
#include "Movie.h"
#include "Output.h"

using namespace content;

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    Manifest manifest;
    if (const std::optional<int> exit =
            readStepArguments(argc, argv, "soundgen", {"--manifest", "--bundle-dir"}, &args, &manifest))
        return *exit;
    const std::string bundleDir = args["--bundle-dir"];
    const std::string stamp = args["--stamp"];
    std::string error;
    // The encoders write their files directly: the folder must exist (this step may run before any other).
    std::error_code ec;
    std::filesystem::create_directories(bundleDir, ec);
    bool ok = true;
    int index = 0;
    for (const Entry* e : manifest.ofKind("sound")) {
        if (!platform::encodeAudioFile(bundleDir + "/" + e->name, synthesizeEffect(index++), 64000, &error)) {
            std::fprintf(stderr, "soundgen: %s: %s\n", e->name.c_str(), error.c_str());
            ok = false;
        }
    }
    for (const Entry* e : manifest.ofKind("music")) {
        if (!platform::encodeAudioFile(bundleDir + "/" + e->name, synthesizeMusic(e->name), 96000, &error)) {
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
    if (!stamp.empty()) writeStamp(stamp);
    return 0;
}
