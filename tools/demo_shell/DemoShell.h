// What the demo programs share: the device profile, the view (a window, or headless with fixed 1/60 s
// frames), the window's and a script's touches through the touch input, the director, the frame loop and
// the screenshot. Header only: every folder of tools/ with sources is a program of its own.
//
//   AutoreleasePool pool;
//   demoshell::Shell shell("controls_demo");
//   if (const int status = shell.open({o.profile, o.headless, o.touches, "Obel controls demo"}, usage)) return status;
//   ... build a scene, shell.director->runWithScene(scene) ...
//   const long frames = shell.run(o.frames, [&](double t, long frame) { ... before the frame is drawn ... });
//   if (!shell.writeScreenshot(o.screenshot, shell.view->readPixels())) return 1;
//   shell.director->end();
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "director/CCDirector.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/CCGLView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "platform/DeviceProfile.h"
#include "platform/Environment.h"
#include "platform/FrameTimer.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"

namespace demoshell {

struct OpenOptions {
    OpenOptions(std::string profile_, bool headless_, std::string touches_, std::string title_)
        : profile(std::move(profile_)), headless(headless_), touches(std::move(touches_)), title(std::move(title_)) {}

    std::string profile;  // empty: $OBEL_DEVICE, else the default profile
    bool headless = false;
    std::string touches;  // a scripted-touch file, or none
    std::string title;    // of the window; the profile's name is added
    double windowScale = 0;  // screen pixels per point, 0: the largest whole or half scale that fits
    bool fullscreen = false;
    // More window callbacks (keys for the overlay, say) beside the close request and the pointer.
    std::function<void(CCGLView::WindowCallbacks&)> moreCallbacks;
};

class Shell {
public:
    explicit Shell(std::string program) : _program(std::move(program)) {}

    CCGLView* view = nullptr;
    CCDirector* director = nullptr;
    std::unique_ptr<CCTouchInput> touchInput;
    CCTouchScript script;
    platform::DeviceProfile profile;
    bool headless = false;
    bool quit = false;  // the window asked to close

    // Chooses the profile, opens the view, loads the touch script, hands the window's pointer to the touch
    // input and sets the director up on the view. 0, or the program's exit status: 2 for an unknown
    // profile (after the usage text) or a script that does not load, 1 for no view.
    int open(const OpenOptions& o, void (*usage)(FILE*)) {
        const std::string name = o.profile.empty() ? platform::envOr("OBEL_DEVICE", platform::kDefaultProfileName)
                                                   : o.profile;
        const auto found = platform::profileNamed(name);
        if (!found) {
            std::fprintf(stderr, "%s: unknown profile '%s'\n", _program.c_str(), name.c_str());
            if (usage) usage(stderr);
            return 2;
        }
        profile = *found;
        platform::setCurrentProfile(profile);
        CCGLView::setContextDefaults(o.headless, o.title + " (" + profile.name + ")");
        CCGLView::setWindowDefaults(static_cast<float>(o.windowScale), o.fullscreen);
        view = CCGLView::viewWithFrame(
            CGRectMake(0, 0, static_cast<float>(profile.pointsWidth), static_cast<float>(profile.pointsHeight)),
            kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
        if (!view) {
            std::fprintf(stderr, "%s: no OpenGL ES 2.0 view\n", _program.c_str());
            return 1;
        }
        touchInput = std::make_unique<CCTouchInput>(view);
        if (!o.touches.empty()) {
            std::string error;
            if (!script.loadFile(o.touches, &error)) {
                std::fprintf(stderr, "%s: %s: %s\n", _program.c_str(), o.touches.c_str(), error.c_str());
                return 2;
            }
        }
        CCGLView::WindowCallbacks callbacks;
        callbacks.closeRequested = [this] { quit = true; };
        callbacks.pointer = [this](const platform::WindowEvent& e) { touchInput->handlePointer(e); };
        if (o.moreCallbacks) o.moreCallbacks(callbacks);
        view->setWindowCallbacks(callbacks);

        director = CCDirector::sharedDirector();
        director->setView(view);
        if (profile.scale == 2) director->enableRetinaDisplay(true);
        view->layoutSubviews();
        headless = view->context()->isHeadless();
        return 0;
    }

    // Runs frames (fixed 1/60 s steps headless, real time in a window) until `frames` have run (negative:
    // until the window closes) or the window closes. Each frame: the window's events, the script's touches
    // due by this frame, `before(t, frame)`, the director's frame, `after(frame)`. Answers the frames run.
    long run(long frames, const std::function<void(double t, long frame)>& before = {},
             const std::function<void(long frame)>& after = {}) {
        auto* link = dynamic_cast<CCDirectorDisplayLink*>(director);
        platform::FrameTimer timer(headless ? platform::FrameTimer::Mode::FixedStep
                                            : platform::FrameTimer::Mode::RealTime);
        long frame = 0;
        timer.run(
            [&](double t) {
                if (!view->processEvents() || quit) return false;
                script.playUntil(frame, *touchInput, t);
                if (before) before(t, frame);
                if (link) link->mainLoop(t);
                else director->drawScene();
                if (after) after(frame);
                ++frame;
                return true;
            },
            frames);
        return frame;
    }

    // Writes a picture as a PNG, saying where or why not.
    bool writeScreenshot(const std::string& path, const platform::Image& shot) const {
        std::string error;
        if (!platform::writePNG(path, shot, &error)) {
            std::fprintf(stderr, "%s: %s\n", _program.c_str(), error.c_str());
            return false;
        }
        return true;
    }

private:
    std::string _program;
};

}  // namespace demoshell
