// ballgallery: draws every ball colour with every effect the ball sprite can show into one PNG, headless.
//
//   ballgallery --out balls.png                 # the stand-in art drawn in code
//   ballgallery --sheets DIR --out balls.png    # the ball sheets of the bundle folder DIR: the sheets the
//                                               # game plays with, read from DIR/image.ar as the game reads
//                                               # them, and any sheet DIR holds as single files
//                                               # (*.plist with their textures)
//   ballgallery --time 0.55 ...                 # seconds of animation before the picture (default 0.55)
//
// Rows are the colours 1 (top) to 7; columns: roll frames at 0, 45 and 90 degrees, each effect code, the
// ice overlay, the highlight, the balls-back flash, the tutorial shade and the same-colour-clear marks.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "app/ArchiveLoader.h"
#include "app/Helper.h"
#include "director/CCDirector.h"
#include "flow/GameScene.h"
#include "platform/CommandLine.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"
#include "play/BallGallery.h"
#include "play/BallStandInArt.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/SharedInstances.h"
#include "support/ccRandom.h"

int main(int argc, char** argv) {
    std::string out, sheets;
    double time = 0.55;
    platform::CommandLine cl("ballgallery", "usage: ballgallery [--sheets DIR] [--time SECONDS] --out FILE.png\n");
    cl.text("--out", "FILE.png", &out).text("--sheets", "DIR", &sheets).number("--time", "SECONDS", &time, 0, 60);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    if (out.empty()) return cl.refuse("--out FILE.png is required");
    const float seconds = static_cast<float>(time);

    const CGSize size = BallGallery::gallerySize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    platform::GLContextOptions options;
    options.width = w;
    options.height = h;
    options.headless = true;
    std::string error;
    auto gl = platform::GLContext::create(options, &error);
    if (!gl) {
        std::fprintf(stderr, "ballgallery: no GL context: %s\n", error.c_str());
        return 1;
    }
    gl->makeCurrent();
    int status = 0;
    {
        AutoreleasePool pool;
        CCDirector::sharedDirector()->setWinSizeWithoutView(size);
        ccScopedRandomSource fixed(7);  // the same particles every run
        std::string bundle = sheets;
        std::error_code ec;
        if (sheets.empty()) {
            // A folder of this run's own (never one another program could have put there first).
            std::string pattern = (std::filesystem::temp_directory_path() / "ballgallery-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) {
                std::fprintf(stderr, "ballgallery: cannot make a temporary folder: %s\n", std::strerror(errno));
                return 1;
            }
            bundle = pattern;
        }
        CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
        if (sheets.empty()) {
            if (!BallStandInArt::install(bundle, &error)) {
                std::fprintf(stderr, "ballgallery: %s\n", error.c_str());
                std::filesystem::remove_all(bundle, ec);
                return 1;
            }
        } else {
            for (const auto& entry : std::filesystem::directory_iterator(sheets, ec))
                if (entry.is_regular_file() && entry.path().extension() == ".plist" &&
                    entry.path().filename().string().rfind("sccpointed", 0) != 0)
                    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(entry.path().filename().string());
        }
        // The highlights are members of "image.ar" (the stand-in art writes one too); a bundle's play sheets
        // are read from it the way a level loads them.
        const bool archive = ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("image.ar"));
        if (!sheets.empty() && archive) GameScene::loadPlaySheets();
        Helper::singleton()->updateFrameCaches();
        if (!Helper::singleton()->frame(1, 0)) {
            // Blank balls would look like a drawing fault: say what is missing instead.
            std::fprintf(stderr, "ballgallery: %s holds no ball sheets (no roll frame \"1_0.png\" in its image.ar or *.plist files)\n",
                         bundle.c_str());
            status = 1;
        } else {
            gl->bindDefaultFramebuffer();
            BallGallery::draw(seconds);
            platform::Image image{w, h, gl->readPixels()};
            if (!platform::writePNG(out, image, &error)) {
                std::fprintf(stderr, "ballgallery: %s\n", error.c_str());
                status = 1;
            }
        }
        if (sheets.empty()) std::filesystem::remove_all(bundle, ec);
    }
    SharedInstances::resetAll();
    return status;
}
