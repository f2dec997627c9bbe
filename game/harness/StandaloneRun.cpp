/*
 * Runs one harness scene from start-up to exit status without the application's life cycle. The
 * options are completed and the harness prepared before any view exists, so bad usage ends the run
 * early; the view, director, archives and saved data then come up in that order, and the scene is
 * made last. A fixed-step timer drives the frames, and after the last one the singletons are ended
 * while the autorelease pool is still in place.
 */
#include "harness/StandaloneRun.h"

#include <cstdio>
#include <filesystem>

#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/Helper.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "harness/Harness.h"
#include "platform/CCDirector.h"
#include "platform/CCDirectorDisplayLink.h"
#include "platform/CCGLView.h"
#include "platform/CCTouchInput.h"
#include "platform/UITouch.h"
#include "platform/DeviceProfile.h"
#include "platform/FrameTimer.h"
#include "support/CCScheduler.h"
#include "support/NSObject.h"

namespace harness {

std::string defaultBundleFolder(const char* argv0) {
    std::error_code ec;
    // The link names the running program however it was called; argv0 serves when the link cannot
    // be read.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = argv0 ? argv0 : "";
    // The first parent_path drops the program's name and the second its folder: /opt/game/bin/run
    // gives /opt/game/content/bundle.
    return (exe.parent_path().parent_path() / "content" / "bundle").string();
}

int runStandalone(HarnessOptions o, const char* argv0) {
    if (o.bundle.empty()) o.bundle = defaultBundleFolder(argv0);
    // The comma keeps both assignments under the if, so level 1 is forced just for a run without a
    // chosen start; an explicit start keeps its own level.
    if (o.start.kind == StartKind::Default) o.start.kind = StartKind::Classic, o.start.level = 1;
    o.headless = true;
    o.fixedClock = true;
    Harness h(o);
    std::string error;
    if (!h.prepare(&error)) {
        std::fprintf(stderr, "harness: %s\n", error.c_str());
        return 2;
    }
    const platform::DeviceProfile& profile = platform::currentProfile();
    int status = 0;
    {
        AutoreleasePool pool;
        CCGLView::setContextDefaults(true, "Obel");
        CCGLView* view = CCGLView::viewWithFrame(
            CGRectMake(0, 0, static_cast<float>(profile.pointsWidth), static_cast<float>(profile.pointsHeight)),
            kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
        if (!view) {
            std::fprintf(stderr, "harness: no OpenGL ES 2.0 view\n");
            return 1;
        }
        CCTouchInput touchInput(view);
        CCDirector* director = CCDirector::sharedDirector();
        director->setAnimationInterval(h.frameInterval());
        director->setView(view);
        if (profile.scale == 2) director->enableRetinaDisplay(true);
        view->layoutSubviews();
        ArchiveLoader* archives = ArchiveLoader::singleton();
        if (!archives->openArchiveFile(resourceArchivePath("map.ar")) ||
            !archives->openArchiveFile(resourceArchivePath("image.ar"))) {
            std::fprintf(stderr, "harness: the archives of %s cannot be opened\n", o.bundle.c_str());
            return 1;
        }
        GameDataManager::singleton()->loadAll();
        SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
        h.installSinks();
        CCScene* scene = h.startScene(&error);
        if (!scene) {
            std::fprintf(stderr, "harness: %s\n", error.c_str());
            return 2;
        }
        director->runWithScene(scene);
        auto* link = dynamic_cast<CCDirectorDisplayLink*>(director);
        platform::FrameTimer timer(platform::FrameTimer::Mode::FixedStep, h.frameInterval());
        timer.run(
            [&](double t) {
                h.beforeFrame(touchInput);
                // Even with drawing off, a frame count of 0 takes one of the drawing branches
                // below. Later frames then advance the scheduler by one fixed step and draw
                // nothing.
                if (!o.draw && h.frame() > 0)
                    director->scheduler()->update(static_cast<float>(h.frameInterval()));
                else if (link)
                    link->mainLoop(t);
                else
                    director->drawScene();
                return h.afterFrame(view);
            },
            h.frameLimit());
        status = h.finish(view);
        h.uninstallSinks();
        director->end();
        GameDataManager::end();
        SoundManager::end();
        SoundManager::setSoundSink(nullptr);
        SoundManager::setSwitchStore(nullptr);
        NewGameModeReader::endSignleton();
        MapDiffcultyReader::endSignleton();
        Helper::end();
    }
    return status;
}

}  // namespace harness
