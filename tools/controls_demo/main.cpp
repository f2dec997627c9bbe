// controls_demo: the library's touch controls on one screen, in a window or headless. A strip of coloured
// blocks lies in an inertial scroll layer along the bottom of the screen (drag it sideways, flick it), and a
// carousel of coloured pages (a clipped physics scroll layer) stands away from the origin over a backing of
// exactly its rectangle, so the pages are seen cut at its edges. Everything is plain colour layers.
//
//   controls_demo [--headless] [--profile NAME] [--frames N] [--touches FILE] [--screenshot FILE]
//                 [--golden FILE] [--check-clip]
//
// Headless runs use fixed 1/60 s steps; scripted touches go through the touch input with the frame time as
// their time stamp, as a window's pointer events do. --golden compares a quarter-size thumbnail of the last
// frame with a PNG (within a small per-channel tolerance; OBEL_UPDATE_GOLDEN=1 writes a missing one).
// --check-clip reads the pixels on both sides of every edge of the carousel's rectangle and says whether
// the clip lies exactly on it. Prints what the controls report (page changes, rests, the strip's offset).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../demo_shell/DemoShell.h"
#include "KXControls/KXCScrollLayer.h"
#include "KXControls/KXCUIExhibitionLayer.h"
#include "director/CCDirector.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "platform/CommandLine.h"
#include "platform/GL.h"
#include "platform/ImageIO.h"
#include "support/NSObject.h"

namespace {

// The screen's layout in points (the profile's window is 320 × 480).
constexpr float kStripHeight = 110;
constexpr int kBlocks = 12;
constexpr float kBlockWidth = 70, kBlockHeight = 90, kBlockPitch = 80;
// The carousel's rectangle, away from the origin; its pages are taller than it, so the focused one is cut
// at the top and bottom edges and its neighbours at the sides.
constexpr float kCarouselX = 40, kCarouselY = 200, kCarouselWidth = 240, kCarouselHeight = 180;
constexpr int kPages = 6;
constexpr float kPageWidth = 150, kPageHeight = 220, kPageMargin = 170, kPageScaleUnFocus = 0.8f;
// Thumbnails for the golden pictures: a quarter of the shot's size, compared within this tolerance.
constexpr int kThumbDivisor = 4;
constexpr int kGoldenTolerance = 12;

const ccColor4B kBackdrop = {24, 26, 34, 255};
const ccColor4B kStripBand = {52, 56, 70, 255};
const ccColor4B kCarouselBacking = {90, 90, 110, 255};

struct Options {
    bool headless = false;
    long frames = -1;  // window: until closed; headless: the script's length and a second more
    std::string profile;
    std::string touches;
    std::string screenshot;
    std::string golden;
    bool checkClip = false;
};

void usage(FILE* f) {
    std::fprintf(f,
                 "usage: controls_demo [--headless] [--profile NAME] [--frames N] [--touches FILE] [--screenshot FILE]\n"
                 "                     [--golden FILE] [--check-clip]\n"
                 "  --headless         render offscreen even when a display exists\n"
                 "  --profile NAME     device profile (default: $OBEL_DEVICE or %s)\n"
                 "  --frames N         stop after N frames (headless default: the script's last frame + 60)\n"
                 "  --touches FILE     play a scripted-touch file: lines '<frame|seconds>s down|move|up|cancel x y [id]'\n"
                 "                     in view points from the top left\n"
                 "  --screenshot FILE  write the last frame as a PNG\n"
                 "  --golden FILE      compare a quarter-size thumbnail of the last frame with this PNG\n"
                 "  --check-clip       check the carousel's clip against its rectangle, pixel by pixel\n"
                 "  --help             this text\n",
                 platform::kDefaultProfileName);
}

platform::CommandLine commandLine(Options& o) {
    platform::CommandLine cl("controls_demo", usage);
    cl.flag("--headless", &o.headless)
        .text("--profile", "NAME", &o.profile)
        .integer("--frames", "N", &o.frames, 1, LONG_MAX)
        .text("--touches", "FILE", &o.touches)
        .text("--screenshot", "FILE", &o.screenshot)
        .text("--golden", "FILE", &o.golden)
        .flag("--check-clip", &o.checkClip);
    return cl;
}

// A hue around the colour wheel, for blocks and pages that differ from their neighbours.
ccColor4B colourAt(int i, int count) {
    const float h = static_cast<float>(i) / static_cast<float>(count) * 6.0f;
    const float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
        case 0: r = 1, g = x; break;
        case 1: r = x, g = 1; break;
        case 2: g = 1, b = x; break;
        case 3: g = x, b = 1; break;
        case 4: r = x, b = 1; break;
        default: r = 1, b = x; break;
    }
    const auto byte = [](float v) { return static_cast<GLubyte>(std::lround(60 + v * 180)); };
    return ccc4(byte(r), byte(g), byte(b), 255);
}

// The strip claims only touches on its own band (the inertial scroll layer claims every touch it hears,
// which would leave the carousel none). Its touch area is registered in screen points, so the strip sits
// at the origin.
class DemoStrip : public KXCScrollLayer {
public:
    bool didTouchBeginAt(CGPoint point, const KXCTouchingDatas& datas) override {
        const bool onBand = std::any_of(datas.begin(), datas.end(),
                                        [](const Ref<KXCTouchingData>& d) { return d->tag() == kTouchAreaTag; });
        return onBand && KXCScrollLayer::didTouchBeginAt(point, datas);
    }
};

// Prints what the carousel reports.
class CarouselReport : public KXCUIExhibitionLayerDelegate {
public:
    void didChangePageIndex(KXCUIExhibitionLayer* layer) override {
        std::printf("controls_demo: carousel page %u\n", layer->currentPageIndex());
    }
    void didEndRollPage(KXCUIExhibitionLayer* layer) override {
        std::printf("controls_demo: carousel rests on page %u\n", layer->currentPageIndex());
    }
    void didTapInPage(KXCUIExhibitionLayer*, int pageIndex) override {
        std::printf("controls_demo: carousel tap on page %d\n", pageIndex);
    }
};

platform::Image thumbnail(const platform::Image& full) { return platform::boxThumbnail(full, kThumbDivisor); }

bool sameColour(const uint8_t* p, ccColor4B c) {
    const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };  // the 565 surface rounds colours
    return near(p[0], c.r) && near(p[1], c.g) && near(p[2], c.b);
}

// Along each edge of the carousel's rectangle, the pixel just outside must show what lies under the
// carousel (the backdrop) wherever the pixel just inside shows a page (not the backing): a page drawn
// past the edge, or cut short of it, fails. Counts the rows and columns where a page meets the edge, so a
// picture without any page on an edge is reported too.
bool checkClip(const platform::Image& shot, float scale) {
    const int x0 = static_cast<int>(std::lround(kCarouselX * scale));
    const int x1 = static_cast<int>(std::lround((kCarouselX + kCarouselWidth) * scale));
    const int yTop = shot.height - static_cast<int>(std::lround((kCarouselY + kCarouselHeight) * scale));
    const int yBottom = shot.height - static_cast<int>(std::lround(kCarouselY * scale));
    struct Edge {
        const char* name;
        int insideX, insideY, outsideX, outsideY, stepX, stepY, length;
    };
    const Edge edges[] = {
        {"left", x0, yTop, x0 - 1, yTop, 0, 1, yBottom - yTop},
        {"right", x1 - 1, yTop, x1, yTop, 0, 1, yBottom - yTop},
        {"top", x0, yTop, x0, yTop - 1, 1, 0, x1 - x0},
        {"bottom", x0, yBottom - 1, x0, yBottom, 1, 0, x1 - x0},
    };
    bool ok = true;
    for (const Edge& e : edges) {
        int pageRun = 0, leaks = 0;
        for (int k = 0; k < e.length; ++k) {
            const uint8_t* in = shot.pixel(e.insideX + k * e.stepX, e.insideY + k * e.stepY);
            const uint8_t* out = shot.pixel(e.outsideX + k * e.stepX, e.outsideY + k * e.stepY);
            if (sameColour(in, kCarouselBacking)) continue;
            ++pageRun;
            if (!sameColour(out, kBackdrop)) ++leaks;
        }
        std::printf("controls_demo: clip %s edge: a page on %d pixels along it, %d drawn past it\n", e.name, pageRun,
                    leaks);
        if (pageRun == 0 || leaks) ok = false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const std::optional<int> exit = commandLine(o).parse(argc, argv)) return *exit;
    AutoreleasePool pool;
    demoshell::Shell shell("controls_demo");
    if (const int status = shell.open({o.profile, o.headless, o.touches, "Obel controls demo"}, usage)) return status;
    CCGLView* view = shell.view;
    CCDirector* director = shell.director;
    if (shell.headless && o.frames < 0) o.frames = shell.script.lastFrame() + 60;
    std::printf("controls_demo: %s, profile %s, %gx%g points, %gx%g pixels\n", shell.headless ? "headless" : "window",
                shell.profile.name.c_str(), director->winSize().width, director->winSize().height,
                view->surfaceSize().width, view->surfaceSize().height);

    const CGSize win = director->winSize();
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(kBackdrop), 0);

    // The strip: a band along the bottom, blocks in a row wider than the screen.
    scene->addChild(CCLayerColor::layerWithColor(kStripBand, win.width, kStripHeight), 1);
    CCLayerColor* row = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 0), kBlocks * kBlockPitch + 10, kStripHeight);
    for (int i = 0; i < kBlocks; ++i) {
        CCLayerColor* block = CCLayerColor::layerWithColor(colourAt(i, kBlocks), kBlockWidth, kBlockHeight);
        block->setPosition(CGPointMake(10 + i * kBlockPitch, (kStripHeight - kBlockHeight) / 2));
        row->addChild(block);
    }
    auto* strip = KXCScrollLayer::node<DemoStrip>();
    strip->setDirection(1);
    strip->setContentSize(CGSizeMake(win.width, kStripHeight));
    strip->setContentLayer(row);
    scene->addChild(strip, 2);

    // The carousel over a backing of exactly its rectangle.
    CCLayerColor* backing = CCLayerColor::layerWithColor(kCarouselBacking, kCarouselWidth, kCarouselHeight);
    backing->setPosition(CGPointMake(kCarouselX, kCarouselY));
    scene->addChild(backing, 1);
    CarouselReport report;
    auto* carousel = KXCUIExhibitionLayer::layerWithMargin(kPageMargin, kPageScaleUnFocus);
    carousel->setContentSize(CGSizeMake(kCarouselWidth, kCarouselHeight));
    carousel->setPosition(CGPointMake(kCarouselX, kCarouselY));
    for (int i = 0; i < kPages; ++i)
        carousel->addPageNode(CCLayerColor::layerWithColor(colourAt(i * 2 + 1, kPages * 2), kPageWidth, kPageHeight));
    carousel->setDelegate(&report);
    scene->addChild(carousel, 2);

    director->runWithScene(scene);

    const long frame = shell.run(o.frames);

    const CCNode* content = strip->contentLayer();
    std::printf("controls_demo: after %ld frames the strip's content stands at x %.1f, the carousel on page %u\n",
                frame, static_cast<double>(content ? content->position().x : 0), carousel->currentPageIndex());

    int status = 0;
    if (!o.screenshot.empty() || !o.golden.empty() || o.checkClip) {
        // The frame stays in the view's framebuffer after presenting: the picture has the profile's pixels.
        const platform::Image shot = view->readPixels();
        std::string error;
        if (!o.screenshot.empty()) {
            if (!shell.writeScreenshot(o.screenshot, shot)) return 1;
            std::printf("controls_demo: screenshot (%dx%d) written to %s\n", shot.width, shot.height,
                        o.screenshot.c_str());
        }
        if (!o.golden.empty()) {
            if (platform::matchesGolden(thumbnail(shot), o.golden, kGoldenTolerance, &error)) {
                std::printf("controls_demo: the thumbnail matches %s%s%s\n", o.golden.c_str(),
                            error.empty() ? "" : ": ", error.c_str());
            } else {
                std::fprintf(stderr, "controls_demo: the thumbnail differs from %s: %s\n", o.golden.c_str(),
                             error.c_str());
                status = 1;
            }
        }
        if (o.checkClip) {
            if (checkClip(shot, static_cast<float>(shot.width) / win.width)) {
                std::printf("controls_demo: the carousel is clipped exactly at its rectangle\n");
            } else {
                std::fprintf(stderr, "controls_demo: the carousel's clip is not its rectangle\n");
                status = 1;
            }
        }
    }
    director->end();
    return status;
}
