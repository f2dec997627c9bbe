// Clicks through SDL's own event queue into a real window on a virtual X server of the test's own: a
// mouse press and release at a drawn button's centre, in SDL window coordinates, reaches the button at
// window scales 1, 1.5 and 2, at content scales 1 and 2, pillar- and letter-boxed and full screen; a
// press on a bar touches nothing. The window opens at the largest whole or half scale that fits the
// screen, centred.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>

#include "MenuTouches.h"
#include "TempAppHome.h"
#include "XvfbServer.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "director/CCTouchInput.h"
#include "menus/CCMenu.h"
#include "nodes/CCScene.h"
#include "platform/DeviceProfile.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"

namespace {

constexpr int kClickScreenW = 1000, kClickScreenH = 1200;

// The button: 60 × 40 points, centred at (230, 100) in GL points (from the bottom left), away from the
// middle so that a wrong scale or offset misses it. A second one fills the bottom left corner (0 to 40
// both ways), where a press on a bar would land if it were clamped to the picture's edge.
constexpr float kButtonX = 230, kButtonY = 100, kButtonW = 60, kButtonH = 40;
constexpr float kCornerSide = 40;

struct ClickCase {
    const char* name;
    const char* profile;
    float windowScale;       // 0: the largest whole or half scale that fits
    int resizeW, resizeH;    // the window resized to this after it opened (0: as opened)
    bool fullscreen;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }


// A window on the suite's X server with the buttons in it, clicks through SDL's queue.
class WindowClickFixture : public ::testing::Test {
public:
    static void SetUpTestSuite() { server = std::make_unique<obeltest::XvfbServer>(kClickScreenW, kClickScreenH); }
    static void TearDownTestSuite() { server.reset(); }

protected:
    void SetUp() override {
        ASSERT_TRUE(*server) << server->error();
        display.emplace(server->display());
    }
    void TearDown() override {
        if (director) director->end();
        CCGLView::setWindowDefaults(0, false);
        CCGLView::setContextDefaults(true, "Obel");
    }

    // A window of the profile, the button in a menu, one frame drawn.
    void open(const ClickCase& c) {
        profile.emplace(c.profile);
        const platform::DeviceProfile& p = platform::currentProfile();
        CCGLView::setContextDefaults(false, "click test");
        CCGLView::setWindowDefaults(c.windowScale, c.fullscreen);
        view = CCGLView::viewWithFrame(CGRectMake(0, 0, static_cast<float>(p.pointsWidth), static_cast<float>(p.pointsHeight)),
                                       kEAGLColorFormatRGBA8);
        ASSERT_NE(view, nullptr);
        ASSERT_FALSE(view->context()->isHeadless()) << "no window on " << server->display();
        director = CCDirector::sharedDirector();
        director->setView(view);
        if (p.scale == 2) {
            ASSERT_TRUE(director->enableRetinaDisplay(true));
        }
        view->layoutSubviews();
        director->setProjection(kCCDirectorProjection2D);
        CCScene* scene = CCScene::node();
        item = menutest::LoggingItem::make("B", &log, CGPointZero, CGSizeMake(kButtonW, kButtonH));
        menutest::LoggingItem* corner =
            menutest::LoggingItem::make("C", &log, ccp(kCornerSide / 2 - kButtonX, kCornerSide / 2 - kButtonY),
                                        CGSizeMake(kCornerSide, kCornerSide));
        CCMenu* menu = CCMenu::menuWithItems({item, corner});
        menu->setPosition(ccp(kButtonX, kButtonY));
        scene->addChild(menu);
        director->runWithScene(scene);
        director->drawScene();
        window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
        input = std::make_unique<CCTouchInput>(view);
        CCGLView::WindowCallbacks callbacks;
        callbacks.pointer = [this](const platform::WindowEvent& e) { input->handlePointer(e); };
        view->setWindowCallbacks(callbacks);
        if (c.resizeW > 0) {
            SDL_SetWindowSize(window, c.resizeW, c.resizeH);
            ASSERT_TRUE(waitForWindowSize(c.resizeW, c.resizeH));
        }
        if (c.fullscreen) {
            ASSERT_TRUE(waitForWindowSize(kClickScreenW, kClickScreenH));
        }
        // What SDL believes is what the X server has (a full-screen request a bare server ignores leaves the
        // window small while SDL notes the screen's size).
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        const auto real = obeltest::findWindow(server->display(), "^click test$");
        ASSERT_TRUE(real) << "the X server shows no test window";
        ASSERT_EQ(real->width, ww);
        ASSERT_EQ(real->height, wh);
        director->drawScene();
    }

    // Pumps the window's events until SDL reports the size: the X server's answer, not a pause, ends the
    // wait (the deadline only stops a window that never gets there).
    bool waitForWindowSize(int w, int h) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            view->processEvents();
            int ww = 0, wh = 0, dw = 0, dh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            if (ww == w && wh == h && dw == w && dh == h) return true;
            SDL_WaitEventTimeout(nullptr, 10);
        }
        return false;
    }

    // Where a view point (origin top left) is drawn in the window, worked out from the window's size
    // alone: the picture as large as fits, centred.
    void windowPosition(float px, float py, int* wx, int* wy) const {
        const platform::DeviceProfile& p = platform::currentProfile();
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        const double k = std::min(double(ww) / p.pointsWidth, double(wh) / p.pointsHeight);
        const double ox = (ww - p.pointsWidth * k) / 2, oy = (wh - p.pointsHeight * k) / 2;
        *wx = static_cast<int>(std::floor(ox + px * k));
        *wy = static_cast<int>(std::floor(oy + py * k));
    }

    // A press and a release at a window position, through SDL's queue and the view's event polling.
    void click(int wx, int wy) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(window);
            e.button.which = 0;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = wx;
            e.button.y = wy;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        view->processEvents();
    }
    // A finger's touch and lift at a window position; fingers come as fractions of the window.
    void tap(int wx, int wy) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 3;
            e.tfinger.x = (static_cast<float>(wx) + 0.5f) / static_cast<float>(ww);
            e.tfinger.y = (static_cast<float>(wy) + 0.5f) / static_cast<float>(wh);
            e.tfinger.pressure = 1;
            e.tfinger.windowID = SDL_GetWindowID(window);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        view->processEvents();
    }
    // The button's centre in view points.
    float buttonPointX() const { return kButtonX; }
    float buttonPointY() const { return static_cast<float>(platform::currentProfile().pointsHeight) - kButtonY; }

    static std::unique_ptr<obeltest::XvfbServer> server;
    std::optional<obeltest::ScopedVirtualDisplay> display;
    std::optional<platform::ScopedDeviceProfile> profile;
    CCGLView* view = nullptr;
    CCDirector* director = nullptr;
    SDL_Window* window = nullptr;
    std::unique_ptr<CCTouchInput> input;
    menutest::Log log;
    menutest::LoggingItem* item = nullptr;
};
std::unique_ptr<obeltest::XvfbServer> WindowClickFixture::server;

class WindowClickTest : public WindowClickFixture, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(WindowClickTest, AClickAtTheButtonsDrawnCentreHitsIt) {
    const ClickCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(c));
    int wx = 0, wy = 0;
    windowPosition(buttonPointX(), buttonPointY(), &wx, &wy);
    click(wx, wy);
    EXPECT_EQ(log, (menutest::Log{"B:selected", "B:unselected", "B:run"})) << c.name << " at window " << wx << "," << wy;
    EXPECT_EQ(input->activeTouchCount(), 0u);

    // Just inside the button's left edge still hits it; just past its right edge does not.
    log.clear();
    windowPosition(buttonPointX() - kButtonW / 2 + 1.5f, buttonPointY(), &wx, &wy);
    click(wx, wy);
    EXPECT_EQ(log, (menutest::Log{"B:selected", "B:unselected", "B:run"})) << c.name << " inside the left edge";
    log.clear();
    windowPosition(buttonPointX() + kButtonW / 2 + 1.5f, buttonPointY(), &wx, &wy);
    click(wx, wy);
    EXPECT_TRUE(log.empty()) << c.name << " past the right edge";
}

TEST_P(WindowClickTest, AFingerAtTheButtonsDrawnCentreHitsIt) {
    const ClickCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(c));
    int wx = 0, wy = 0;
    windowPosition(buttonPointX(), buttonPointY(), &wx, &wy);
    tap(wx, wy);
    EXPECT_EQ(log, (menutest::Log{"B:selected", "B:unselected", "B:run"})) << c.name << " at window " << wx << "," << wy;
    EXPECT_EQ(input->activeTouchCount(), 0u);
}

// Windows with bars: a press on the bar beside the corner button (or below it) is no touch, although
// the picture's nearest edge is that button.
class WindowBarTest : public WindowClickTest {};

TEST_P(WindowBarTest, APressOnABarTouchesNothing) {
    const ClickCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(c));
    int left = 0, top = 0;
    windowPosition(0, 0, &left, &top);
    ASSERT_TRUE(left >= 2 || top >= 2) << c.name << ": no bars";
    const float cornerX = kCornerSide / 2;
    const float cornerY = static_cast<float>(platform::currentProfile().pointsHeight) - kCornerSide / 2;
    int wx = 0, wy = 0;
    windowPosition(cornerX, cornerY, &wx, &wy);
    // The corner button is where it is drawn.
    click(wx, wy);
    EXPECT_EQ(log, (menutest::Log{"C:selected", "C:unselected", "C:run"})) << c.name;
    log.clear();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (left >= 2) wx = left / 2;  // the bar on the left, level with the button
    else wy = wh - top / 2;        // the bar below, under the button
    click(wx, wy);
    EXPECT_TRUE(log.empty()) << c.name << " at window " << wx << "," << wy;
    EXPECT_EQ(input->activeTouchCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Bars, WindowBarTest,
                         ::testing::Values(ClickCase{"phone2x_pillarboxed", "phone@2x", 1, 700, 480, false},
                                           ClickCase{"phone2x_letterboxed", "phone@2x", 1.5f, 480, 1000, false},
                                           ClickCase{"tall_fullscreen", "tall", 0, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Scales, WindowClickTest,
    ::testing::Values(ClickCase{"phone_at_1", "phone", 1, 0, 0, false},
                      ClickCase{"phone2x_at_1", "phone@2x", 1, 0, 0, false},
                      ClickCase{"phone2x_at_1_5", "phone@2x", 1.5f, 0, 0, false},
                      ClickCase{"phone2x_at_2", "phone@2x", 2, 0, 0, false},
                      ClickCase{"phone_at_2", "phone", 2, 0, 0, false},
                      ClickCase{"tall2x_at_1_5", "tall@2x", 1.5f, 0, 0, false},
                      // Resized by the user: wider (pillar-boxed) and taller (letter-boxed) than the picture.
                      ClickCase{"phone2x_pillarboxed", "phone@2x", 1, 700, 480, false},
                      ClickCase{"phone2x_letterboxed", "phone@2x", 1.5f, 480, 1000, false},
                      // Full screen on 1000 × 1200: the picture 800 × 1200 with bars left and right.
                      ClickCase{"phone2x_fullscreen", "phone@2x", 0, 0, 0, true},
                      ClickCase{"tall_fullscreen", "tall", 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// F11 switches to full screen and back: the picture fills the screen the same way as with --fullscreen,
// and the window comes back to its own size and place; the button is hit where it is drawn each time.
class WindowFullScreenKeyTest : public WindowClickFixture {
protected:
    void pressF11() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_F11;
        e.key.keysym.scancode = SDL_SCANCODE_F11;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void clickTheButton(const char* when) {
        log.clear();
        int wx = 0, wy = 0;
        windowPosition(buttonPointX(), buttonPointY(), &wx, &wy);
        click(wx, wy);
        EXPECT_EQ(log, (menutest::Log{"B:selected", "B:unselected", "B:run"})) << when;
    }
};

TEST_F(WindowFullScreenKeyTest, F11SwitchesFullScreenAndBack) {
    ASSERT_NO_FATAL_FAILURE(open(ClickCase{"phone2x_at_1_5", "phone@2x", 1.5f, 0, 0, false}));
    const auto before = obeltest::findWindow(server->display(), "^click test$");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->width, 480);
    EXPECT_EQ(before->height, 720);
    clickTheButton("in the window");

    ASSERT_NO_FATAL_FAILURE(pressF11());
    ASSERT_TRUE(waitForWindowSize(kClickScreenW, kClickScreenH));
    EXPECT_TRUE(view->context()->isFullscreen());
    const auto full = obeltest::findWindow(server->display(), "^click test$");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->x, 0);
    EXPECT_EQ(full->y, 0);
    EXPECT_EQ(full->width, kClickScreenW);
    EXPECT_EQ(full->height, kClickScreenH);
    director->drawScene();
    clickTheButton("full screen");
    // The device's screen is what it was.
    EXPECT_EQ(view->context()->width(), 640);
    EXPECT_EQ(view->surfaceSize().height, 960);

    ASSERT_NO_FATAL_FAILURE(pressF11());
    ASSERT_TRUE(waitForWindowSize(480, 720));
    EXPECT_FALSE(view->context()->isFullscreen());
    const auto back = obeltest::findWindow(server->display(), "^click test$");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, before->x);
    EXPECT_EQ(back->y, before->y);
    EXPECT_EQ(back->width, 480);
    EXPECT_EQ(back->height, 720);
    director->drawScene();
    clickTheButton("back in the window");
}

// With no scale asked for, the window opens at the largest whole or half scale of the profile's points
// that fits the screen, centred on it; the profile's pixels stay what they are.
TEST(WindowPlacement, OpensAtTheLargestHalfScaleThatFitsCentred) {
    obeltest::XvfbServer x(1366, 768);
    ASSERT_TRUE(x) << x.error();
    obeltest::ScopedVirtualDisplay on(x.display());
    struct Case {
        const char* profile;
        int w, h;
    };
    for (const Case& c : {Case{"phone@2x", 480, 720}, Case{"tall@2x", 320, 568}, Case{"phone", 480, 720}}) {
        AutoreleasePool pool;
        platform::ScopedDeviceProfile profile(c.profile);
        const platform::DeviceProfile& p = platform::currentProfile();
        CCGLView::setContextDefaults(false, "placement test");
        CCGLView::setWindowDefaults(0, false);
        CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, float(p.pointsWidth), float(p.pointsHeight)));
        ASSERT_NE(view, nullptr);
        ASSERT_FALSE(view->context()->isHeadless());
        view->setReshapeCallback([](CGSize) {});
        view->setContentScaleFactor(p.scale);
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        int wx = 0, wy = 0, ww = 0, wh = 0;
        SDL_GetWindowPosition(window, &wx, &wy);
        SDL_GetWindowSize(window, &ww, &wh);
        EXPECT_EQ(ww, c.w) << c.profile;
        EXPECT_EQ(wh, c.h) << c.profile;
        EXPECT_EQ(wx, (1366 - c.w) / 2) << c.profile;
        EXPECT_EQ(wy, (768 - c.h) / 2) << c.profile;
        // The picture is the profile's pixels, not the window's.
        EXPECT_EQ(view->context()->width(), p.pixelWidth()) << c.profile;
        EXPECT_EQ(view->readPixels().height, p.pixelHeight()) << c.profile;
    }
    CCGLView::setContextDefaults(true, "Obel");
}

}  // namespace
