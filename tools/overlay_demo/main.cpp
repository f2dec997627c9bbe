// The overlay demo: a running scene with a game menu under the overlay, an alert over it (or the intro
// movie, or a text field), answered by a scripted click, in a window or headless.
//
//   overlay_demo [--headless] [--frames N] [--screenshot PATH] [--click] [--movie] [--field] [--bundle DIR]
//                [--dialog alert|login] [--image] [--golden PATH]
//
// --click presses the alert's second button at frame 40 and taps the game menu at frame 60 (both through the
// real touch path); --screenshot writes the frame at 30 (the movie: at 1 s of play). --dialog shows the
// library's own alert or login dialog instead of the platform alert; --image shows the library's image
// operations on the icon (rounded corners and a reflection, then a blurred copy with its reflection); --golden compares the screenshot's
// quarter-size thumbnail with a golden picture (the answer is 1 on a mismatch). Prints what the
// delegate and the menu heard. In a window, click and type yourself; Return and Escape press the buttons.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../demo_shell/DemoShell.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "overlay/MoviePlayer.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UIAlertView.h"
#include "overlay/UITextField.h"
#include "KXUIDialogAlert.h"
#include "KXUIDialogInput.h"
#include "KXUIImageExtention.h"
#include "KXUtility/UIImage.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "platform/CommandLine.h"
#include "platform/ImageIO.h"
#include "platform/URLOpener.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"

namespace {

struct Options {
    bool headless = false, click = false, movie = false, field = false, image = false;
    long frames = -1;
    std::string screenshot, dialog, golden;
    std::string bundle = OBEL_CONTENT_BUNDLE_DIR;
};

class PrintingDelegate : public NSObject, public UIAlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(UIAlertView*, int index) override {
        std::printf("overlay_demo: the alert's delegate heard button %d\n", index);
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView*, int index) override {
        std::printf("overlay_demo: the alert closed (button %d)\n", index);
    }
};

void pointer(CCTouchInput& input, platform::WindowEvent::Type type, CGPoint p) {
    platform::WindowEvent e{type};
    e.x = p.x;
    e.y = p.y;
    input.handlePointer(e);
}

// A sprite of a library image at a centre in GL points (nullptr when the image is nil).
CCSprite* spriteOfImage(UIImage* image, CGPoint centre) {
    if (!image || !image->image()) return nullptr;
    auto* tex = new CCTexture2D();
    CCSprite* s = nullptr;
    if (tex->initWithCGImage(image->image(), 0)) s = CCSprite::spriteWithTexture(tex);
    tex->release();
    if (s) s->setPosition(centre);
    return s;
}

// The icon with rounded corners over its reflection, and a blurred copy over its own.
bool showImageOperations(CCScene* scene) {
    namespace X = UIImage_KXUIImageExtention;
    UIImage* icon = UIImage::imageWithRasterImage(
        platform::RasterImage::fromFile(CCFileUtils::sharedFileUtils()->fullPathForFilename("Icon-72.png")));
    // Shown at 96 pixels, whatever the icon's own size.
    if (icon) icon = X::scale(icon, 96.0f / float(icon->image()->width()));
    if (!icon) {
        std::fprintf(stderr, "overlay_demo: no Icon-72.png in the bundle\n");
        return false;
    }
    UIImage* round = X::roundedRectImageWithRadius(icon, 12);
    UIImage* blurred = X::roundedRectImageWithRadius(UIImage_KXImageExtention::gaussImageByRadius(icon, 3), 12);
    const float h = float(icon->image()->height());
    const struct {
        UIImage* image;
        float x;
    } rows[] = {{round, 90}, {blurred, 230}};
    for (const auto& row : rows) {
        CCSprite* top = spriteOfImage(row.image, CGPointMake(row.x, 300));
        CCSprite* mirror = spriteOfImage(X::reflectedImageRepresentationWithHeight(row.image, h / 2), CGPointMake(row.x, 300 - h * 0.75f - 2));
        if (!top || !mirror) return false;
        scene->addChild(top);
        scene->addChild(mirror);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    platform::CommandLine cl("overlay_demo",
                             "usage: overlay_demo [--headless] [--frames N] [--screenshot PATH] [--click] [--movie] [--field] [--bundle DIR]\n"
                             "       [--dialog alert|login] [--image] [--golden PATH]\n");
    cl.flag("--headless", &o.headless)
        .flag("--click", &o.click)
        .flag("--movie", &o.movie)
        .flag("--field", &o.field)
        .flag("--image", &o.image)
        .integer("--frames", "N", &o.frames, 0, LONG_MAX)
        .text("--screenshot", "PATH", &o.screenshot)
        .text("--bundle", "DIR", &o.bundle)
        .text("--dialog", "KIND", &o.dialog)
        .text("--golden", "PATH", &o.golden);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    if (!o.dialog.empty() && o.dialog != "alert" && o.dialog != "login") {
        std::fprintf(stderr, "overlay_demo: --dialog takes alert or login\n");
        return 2;
    }
    AutoreleasePool pool;
    CCFileUtils::sharedFileUtils()->setBundlePath(o.bundle);
    platform::installBrowserURLOpener();
    installOverlayAlertPresenter();
    // The overlay's own layout is in the phone's points at content scale 1.
    demoshell::Shell shell("overlay_demo");
    demoshell::OpenOptions open{"phone", o.headless, "", "Obel overlay demo"};
    open.moreCallbacks = [](CCGLView::WindowCallbacks& callbacks) {
        callbacks.keyboard = [](const platform::WindowEvent& e) { OverlayRoot::sharedOverlay()->handleKeyboard(e); };
    };
    if (const int status = shell.open(open, nullptr)) return status;
    CCDirector* director = shell.director;
    CCTouchInput& touchInput = *shell.touchInput;
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    const bool headless = shell.headless;
    if (headless && o.frames < 0) o.frames = o.movie ? 180 : 90;
    std::printf("overlay_demo: %s\n", headless ? "headless" : "window");

    // The game: a backdrop and a menu at the menus' priority.
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccColor4B{60, 150, 90, 255}));
    CCLabelTTF* status = CCLabelTTF::labelWithString("The game's menu", "Helvetica", 18);
    status->setPosition(CGPointMake(160, 440));
    scene->addChild(status);
    CCMenuItemFont::setFontSize(26);
    CCMenuItemFont* item = CCMenuItemFont::itemWithString("Game menu", [&](NSObject*) {
        std::printf("overlay_demo: the game menu heard a tap\n");
        status->setString("The menu was tapped");
    });
    CCMenu* menu = CCMenu::menuWithItems({item});
    menu->setPosition(CGPointMake(160, 60));
    scene->addChild(menu);
    director->runWithScene(scene);

    Ref<PrintingDelegate> delegate(obelCreate<PrintingDelegate>());
    Ref<MoviePlayer> movie;
    UIAlertView* alert = nullptr;
    Ref<KXUIDialog> dialog;
    if (o.dialog == "alert") {
        auto* a = KXUIDialog::create<KXUIDialogAlert>();
        a->titleLabel()->setText("A new version");
        a->contentTextView()->setText("Fresh levels and a brighter world map are ready. Update now?");
        a->defaultButton()->setTitle("Later");
        a->otherButton()->setTitle("Update");
        dialog = a;
        a->show();
    } else if (o.dialog == "login") {
        auto* l = KXUIDialog::create<KXUIDialogLogin>();
        l->titleLabel()->setText("Sign in");
        l->usernameTextField()->setText("player one");
        l->passwordTextField()->setText("secret");
        l->setUseSaveSwitch(true);
        l->saveSwitch()->setOn(true);
        l->setAutoFocusedItem(0);
        l->defaultButton()->setTitle("Cancel");
        l->otherButton()->setTitle("Sign in");
        dialog = l;
        l->show();
    } else if (o.image) {
        if (!showImageOperations(scene)) return 1;
    } else if (o.movie) {
        movie = MoviePlayer::playerWithFile(CCFileUtils::sharedFileUtils()->fullPathForFilename("start.mov"));
        movie->prepareToPlay();
        movie->view()->setFrame(CGRectMake(0, 0, 320, 480));
        overlay->addSubview(movie->view());
        NSNotificationCenter::defaultCenter()->addObserverForName(kMPMoviePlayerPlaybackDidFinishNotification, movie.get(),
                                                                  [&](NSNotification*) {
                                                                      std::printf("overlay_demo: the movie finished\n");
                                                                      movie->view()->removeFromSuperview();
                                                                  });
        movie->play();
    } else if (o.field) {
        UITextField* f = UITextField::textFieldWithFrame(CGRectMake(40, 200, 240, 34));
        f->setBackgroundColor(ccColor4B{255, 255, 255, 255});
        f->setPlaceholder("Type a name");
        f->setClearButtonMode(UITextFieldViewModeWhileEditing);
        overlay->addSubview(f);
        f->becomeFirstResponder();
        f->insertText("Obel 小屋");
    } else {
        alert = UIAlertView::alertWithTitle("抱歉", "无法登陆排行榜，请稍后再试。", delegate.get(), "取消", {"确认"});
        alert->show();
    }
    Ref<UIAlertView> alertRef(alert);

    const long shotFrame = o.movie ? 60 : 30;
    bool shotWritten = false, goldenFailed = false;
    const long framesRun = shell.run(
        o.frames,
        [&](double, long frame) {
            if (o.click && frame == 40 && alert) {
                const CGRect box = alert->frameInOverlay(), b = alert->buttonFrame(1);
                const CGPoint at = CGPointMake(box.origin.x + b.origin.x + b.size.width / 2, box.origin.y + b.origin.y + b.size.height / 2);
                pointer(touchInput, platform::WindowEvent::Type::PointerDown, at);
                pointer(touchInput, platform::WindowEvent::Type::PointerUp, at);
            }
            if (o.click && (frame == 20 || frame == 60)) {
                const CGPoint at = CGPointMake(160, 420);  // the menu item, in view points
                pointer(touchInput, platform::WindowEvent::Type::PointerDown, at);
                pointer(touchInput, platform::WindowEvent::Type::PointerUp, at);
            }
        },
        [&](long frame) {
            if (frame == shotFrame && !o.screenshot.empty()) {
                const platform::Image shot = shell.view->readPixels();
                if (shell.writeScreenshot(o.screenshot, shot)) {
                    std::printf("overlay_demo: screenshot %s\n", o.screenshot.c_str());
                    shotWritten = true;
                }
                std::string message;
                if (!o.golden.empty() && !platform::matchesGolden(platform::boxThumbnail(shot, 4), o.golden, 12, &message)) {
                    std::fprintf(stderr, "overlay_demo: the screenshot differs from %s: %s\n", o.golden.c_str(), message.c_str());
                    goldenFailed = true;
                }
            }
        });
    alertRef.reset();
    dialog.reset();
    movie.reset();
    director->end();
    if (!o.screenshot.empty() && !shotWritten) {
        if (framesRun <= shotFrame) std::fprintf(stderr, "overlay_demo: the run ended before the screenshot's frame\n");
        return 1;
    }
    return goldenFailed ? 1 : 0;
}
