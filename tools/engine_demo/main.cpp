// engine_demo: runs the engine for a device profile, in a window or headless, and draws a small scene of
// draw primitives through the director. Headless runs use fixed 1/60 s steps and can save the last frame
// as a PNG. Touches (the mouse in a window, or a scripted-touch file) leave coloured marks on a touch pad
// layer, which also changes its colour with every touch. A menu at the top ("Faster", "Reverse", "Reset")
// changes the wheels' speed: a system-font label names the last item pressed, and a bitmap-font label
// (drawn by our font tool into the bundle beside the program) shows the speed.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../demo_shell/DemoShell.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "labels/CCLabelBMFont.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "nodes/CCLayer.h"
#include "nodes/CCNode.h"
#include "nodes/CCScene.h"
#include "platform/CommandLine.h"
#include "platform/DeviceProfile.h"
#include "platform/GL.h"
#include "platform/ImageIO.h"
#include "platform/WindowLayout.h"
#include "render/CCDrawingPrimitives.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/ccGLStateCache.h"
#include "support/NSObject.h"
#include "support/ccGlobals.h"

namespace {
struct Options {
    bool headless = false;
    long frames = -1;  // window: until closed; headless: 60
    std::string screenshot;
    std::string profile;
    std::string touches;
    bool stats = false;
    bool fullscreen = false;
    double windowScale = 0;  // 0: the largest whole or half scale that fits the screen
};

void usage(FILE* f) {
    std::fprintf(f,
                 "usage: engine_demo [--headless] [--profile NAME] [--frames N] [--screenshot FILE] [--touches FILE] [--stats]\n"
                 "                   [--fullscreen] [--window-scale S]\n"
                 "  --headless         render offscreen even when a display exists\n"
                 "  --profile NAME     device profile:");
    for (const auto& n : platform::profileNames()) std::fprintf(f, " %s", n.c_str());
    std::fprintf(f,
                 "\n                     (default: $OBEL_DEVICE or %s)\n"
                 "  --frames N         stop after N frames (headless default 60)\n"
                 "  --screenshot FILE  write the last frame as a PNG\n"
                 "  --touches FILE     play a scripted-touch file: lines '<frame|seconds>s down|move|up|cancel x y [id]'\n"
                 "                     in view points from the top left\n"
                 "  --stats            show frames per second, seconds per frame and draw calls\n"
                 "  --fullscreen       fill the screen with the picture (F11 switches in a window)\n"
                 "  --window-scale S   screen pixels per point of the window, 0.25 to 8 (default: the\n"
                 "                     largest whole or half scale that fits the screen)\n"
                 "  --help             this text\n",
                 platform::kDefaultProfileName);
}

// The command line's rows, storing into `o`.
platform::CommandLine commandLine(Options& o) {
    platform::CommandLine cl("engine_demo", usage);
    cl.flag("--headless", &o.headless)
        .text("--profile", "NAME", &o.profile)
        .integer("--frames", "N", &o.frames, 1, LONG_MAX)
        .flag("--stats", &o.stats)
        .flag("--fullscreen", &o.fullscreen)
        .number("--window-scale", "S", &o.windowScale, platform::kMinWindowScale, platform::kMaxWindowScale)
        .text("--touches", "FILE", &o.touches)
        .text("--screenshot", "FILE", &o.screenshot);
    return cl;
}

// A filled shape in one colour through the uniform-colour program.
void fillPolygon(const float* xy, int count, ccColor4F color, GLenum mode = GL_TRIANGLE_FAN) {
    CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    p->use();
    p->setUniformsForBuiltins();
    p->setUniformLocationWith4fv(p->uniformLocationForName("u_color"), &color.r, 1);
    ccEnableVertexAttributes(kCCVertexAttribFlag_Position);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, xy);
    glDrawArrays(mode, 0, count);
    ++ccDrawCallCount;
}

// Vertex-coloured triangles through the position-colour program.
void colouredTriangles(const float* xy, const unsigned char* rgba, int count) {
    CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor);
    p->use();
    p->setUniformsForBuiltins();
    ccEnableVertexAttributes(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, xy);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, rgba);
    glDrawArrays(GL_TRIANGLES, 0, count);
    ++ccDrawCallCount;
}

// A backdrop and a ground band in window coordinates.
class BackdropNode : public CCNode {
public:
    void draw() override {
        const CGSize s = CCDirector::sharedDirector()->winSize();
        const float sky[] = {0, s.height * 0.25f, s.width, s.height * 0.25f, 0, s.height, s.width, s.height};
        const unsigned char skyColours[] = {40, 90, 160, 255, 40, 90, 160, 255, 10, 20, 60, 255, 10, 20, 60, 255};
        const float tris[] = {sky[0], sky[1], sky[2], sky[3], sky[4], sky[5], sky[2], sky[3], sky[6], sky[7], sky[4], sky[5]};
        const unsigned char triColours[] = {40, 90, 160, 255, 40, 90, 160, 255, 10, 20, 60, 255,
                                            40, 90, 160, 255, 10, 20, 60, 255, 10, 20, 60, 255};
        (void)skyColours;
        colouredTriangles(tris, triColours, 6);
        const float ground[] = {0, 0, s.width, 0, s.width, s.height * 0.25f, 0, s.height * 0.25f};
        fillPolygon(ground, 4, ccc4f(0.15f, 0.45f, 0.2f, 1));
    }
};

// A spinning wheel: a filled disc with white spokes, drawn about the node's origin.
class WheelNode : public CCNode {
public:
    float radius = 60;
    void draw() override {
        constexpr int kSides = 24;
        float disc[2 * (kSides + 2)];
        disc[0] = disc[1] = 0;
        for (int i = 0; i <= kSides; ++i) {
            const float a = static_cast<float>(i) * 2.0f * 3.14159265f / kSides;
            disc[2 + 2 * i] = radius * std::cos(a);
            disc[3 + 2 * i] = radius * std::sin(a);
        }
        fillPolygon(disc, kSides + 2, ccc4f(0.95f, 0.6f, 0.1f, 1));
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * 2.0f * 3.14159265f / 12;
            ccStrokeSegment(CGPoint(0, 0), CGPoint(radius * std::cos(a), radius * std::sin(a)));
        }
        for (int i = 0; i < kSides; ++i)
            ccStrokeSegment(CGPoint(disc[2 + 2 * i], disc[3 + 2 * i]), CGPoint(disc[4 + 2 * i], disc[5 + 2 * i]));
    }
};
// A translucent pad over the lower half of the screen: every touch leaves a mark where it lands and
// turns the pad to the next colour.
class TouchPad : public CCLayerColor {
public:
    bool init() override {
        const CGSize s = CCDirector::sharedDirector()->winSize();
        if (!initWithColor(ccc4(255, 255, 255, 60), s.width, s.height * 0.5f)) return false;
        setTouchMode(kCCTouchesOneByOne);
        setTouchEnabled(true);
        return true;
    }
    bool ccTouchBegan(UITouch* touch, UIEvent*) override {
        CGPoint p = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
        if (!(p.y < contentSize().height)) return false;  // only touches on the pad
        static const ccColor3B kColours[] = {{230, 60, 60}, {60, 200, 90}, {70, 110, 240}, {240, 200, 40}};
        const ccColor3B c = kColours[_touches++ % 4];
        setColor(c);
        setOpacity(140);
        addMark(p, c);
        return true;
    }
    void ccTouchMoved(UITouch* touch, UIEvent*) override {
        addMark(CCDirector::sharedDirector()->convertToGL(touch->locationInView()), ccc3(255, 255, 255));
    }

private:
    void addMark(CGPoint p, ccColor3B c) {
        const float side = 14;
        CCLayerColor* mark = CCLayerColor::layerWithColor(ccc4(c.r, c.g, c.b, 255), side, side);
        mark->setPosition(CGPoint(p.x - side / 2, p.y - side / 2));
        addChild(mark);
    }
    unsigned _touches = 0;
};
// The menu's state: the wheels' speed and direction, and the labels that show them.
struct Controls {
    float speed = 1;
    int presses = 0;
    CCLabelTTF* status = nullptr;
    CCLabelBMFont* speedLabel = nullptr;  // nil when the bundle has no demo font

    void pressed(const std::string& name, float newSpeed) {
        speed = newSpeed;
        ++presses;
        char text[64];
        std::snprintf(text, sizeof text, "Pressed: %s (%d)", name.c_str(), presses);
        status->setString(text);
        std::snprintf(text, sizeof text, "Speed %+.0f", static_cast<double>(speed));
        if (speedLabel) speedLabel->setString(text);
        std::printf("engine_demo: menu item '%s' activated, speed %+.0f\n", name.c_str(), static_cast<double>(speed));
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const std::optional<int> exit = commandLine(o).parse(argc, argv)) return *exit;
    AutoreleasePool pool;
    CCDirector::sharedDirector()->setDisplayStats(o.stats);
    demoshell::Shell shell("engine_demo");
    demoshell::OpenOptions open{o.profile, o.headless, o.touches, "Obel engine demo"};
    open.windowScale = o.windowScale;
    open.fullscreen = o.fullscreen;
    if (const int status = shell.open(open, usage)) return status;
    CCGLView* view = shell.view;
    CCDirector* director = shell.director;
    if (shell.headless && o.frames < 0) o.frames = std::max(60L, shell.script.lastFrame() + 2);
    std::printf("engine_demo: %s, profile %s, %gx%g points, %gx%g pixels, %s\n", shell.headless ? "headless" : "window",
                shell.profile.name.c_str(), director->winSize().width, director->winSize().height,
                view->surfaceSize().width, view->surfaceSize().height,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    const CGSize win = director->winSize();
    CCScene* scene = CCScene::node();
    scene->addChild(obelCreate<BackdropNode>(), 0);
    auto* wheel = obelCreate<WheelNode>();
    wheel->radius = win.width * 0.22f;
    wheel->setPosition(CGPoint(win.width * 0.5f, win.height * 0.55f));
    scene->addChild(wheel, 1);
    auto* small = obelCreate<WheelNode>();
    small->radius = win.width * 0.08f;
    small->setPosition(CGPoint(win.width * 0.2f, win.height * 0.25f + small->radius));
    scene->addChild(small, 1);
    scene->addChild(obelCreate<TouchPad>(), 2);

    Controls controls;
    controls.status = CCLabelTTF::labelWithString("Tap a button", "Arial", 18);
    controls.status->setPosition(CGPoint(win.width * 0.5f, win.height - 78));
    scene->addChild(controls.status, 3);
    controls.speedLabel = CCLabelBMFont::labelWithString("Speed +1", "demo/score.fnt");
    if (controls.speedLabel) {
        controls.speedLabel->setPosition(CGPoint(win.width * 0.5f, win.height - 118));
        scene->addChild(controls.speedLabel, 3);
    }
    CCMenuItemFont::setFontName("Arial");
    CCMenuItemFont::setFontSize(24);
    CCMenuItemFont* faster = CCMenuItemFont::itemWithString(
        "Faster", [&](NSObject*) { controls.pressed("Faster", std::min(8.f, controls.speed * 2)); });
    CCMenuItemFont* reverse =
        CCMenuItemFont::itemWithString("Reverse", [&](NSObject*) { controls.pressed("Reverse", -controls.speed); });
    CCMenuItemFont* reset = CCMenuItemFont::itemWithString("Reset", [&](NSObject*) { controls.pressed("Reset", 1); });
    reset->setColor(ccc3(255, 200, 120));
    CCMenu* menu = CCMenu::menuWithItems({faster, reverse, reset});
    menu->alignItemsHorizontallyWithPadding(24);
    menu->setPosition(CGPoint(win.width * 0.5f, win.height - 40));
    scene->addChild(menu, 3);
    director->runWithScene(scene);
    for (CCMenuItem* item : {static_cast<CCMenuItem*>(faster), static_cast<CCMenuItem*>(reverse),
                             static_cast<CCMenuItem*>(reset)}) {
        const CGPoint centre = item->convertToWorldSpace(CGPoint(item->contentSize().width / 2,
                                                                 item->contentSize().height / 2));
        std::printf("engine_demo: menu item '%s' at view point (%.0f, %.0f)\n",
                    dynamic_cast<CCLabelTTF*>(static_cast<CCMenuItemLabel*>(item)->label())->string().c_str(),
                    static_cast<double>(centre.x), static_cast<double>(win.height - centre.y));
    }

    double lastTime = 0;
    const long frame = shell.run(o.frames, [&](double t, long) {
        const float dt = static_cast<float>(t - lastTime);
        lastTime = t;
        wheel->setRotation(wheel->rotation() + dt * 45.0f * controls.speed);
        small->setRotation(small->rotation() - dt * 120.0f * controls.speed);
    });

    if (!o.screenshot.empty()) {
        // The frame stays in the view's framebuffer after presenting, in a window too (the window shows a
        // scaled copy): the picture has the profile's pixels whatever the window's size.
        platform::Image shot = view->readPixels();
        if (!shell.writeScreenshot(o.screenshot, shot)) return 1;
        std::printf("engine_demo: screenshot of frame %ld (%dx%d) written to %s\n", frame, shot.width, shot.height,
                    o.screenshot.c_str());
    }
    std::printf("engine_demo: draw calls counted: %lu\n", ccDrawCallCount);
    director->end();
    return 0;
}
