// Touches through the real path (pointer events → CCTouchInput → the view → the director's touch
// dispatcher) for menu tests: items that log their highlighting and activation, a layer that claims every
// touch at a given priority, and scripted pointer steps.
//
//   menutest::Log log;
//   auto* a = menutest::LoggingItem::make("A", &log, ccp(140, 160));
//   menutest::TouchPlayer player(view.view);
//   player.play(menutest::tap(140, 160));     // log: "A:selected", "A:unselected", "A:run"
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "menus/CCMenuItem.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"

namespace menutest {

using Log = std::vector<std::string>;
using platform::WindowEvent;

// A plain item of a given size (anchor in the middle) that logs its highlighting; its block logs runs.
class LoggingItem : public CCMenuItem {
public:
    static LoggingItem* make(const std::string& name, Log* log, CGPoint position, CGSize size = CGSizeMake(80, 40)) {
        auto* item = obelCreate<LoggingItem>([&](LoggingItem* i) {
            return i->initWithBlock([name, log](NSObject*) { log->push_back(name + ":run"); });
        });
        item->name = name;
        item->log = log;
        item->setContentSize(size);
        item->setPosition(position);
        return item;
    }
    void selected() override {
        log->push_back(name + ":selected");
        CCMenuItem::selected();
    }
    void unselected() override {
        log->push_back(name + ":unselected");
        CCMenuItem::unselected();
    }
    std::string name;
    Log* log = nullptr;
};

// A full-window layer that claims (and swallows) every touch at a given priority and logs what it hears.
class Under : public CCLayer {
public:
    static Under* make(const std::string& name, Log* log, int priority = 0) {
        auto* u = obelCreate<Under>();
        u->name = name;
        u->log = log;
        u->setTouchPriority(priority);
        return u;
    }
    bool init() override {
        if (!CCLayer::init()) return false;
        setTouchMode(kCCTouchesOneByOne);
        setTouchEnabled(true);
        return true;
    }
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        log->push_back(name + ":began");
        return true;
    }
    void ccTouchEnded(UITouch*, UIEvent*) override { log->push_back(name + ":ended"); }
    std::string name;
    Log* log = nullptr;
};

struct Step {
    WindowEvent::Type type;
    float x, y;  // view points, origin top left
    int64_t id = 0;
};
constexpr auto kDown = WindowEvent::Type::PointerDown;
constexpr auto kMove = WindowEvent::Type::PointerMoved;
constexpr auto kUp = WindowEvent::Type::PointerUp;
constexpr auto kCancel = WindowEvent::Type::PointerCancelled;

// A tap: down and up at one point.
inline std::vector<Step> tap(float x, float y) { return {{kDown, x, y}, {kUp, x, y}}; }

// Feeds steps to the view's touch input.
class TouchPlayer {
public:
    explicit TouchPlayer(CCGLView* view) : _input(std::make_unique<CCTouchInput>(view)) {}
    void play(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            WindowEvent e{};
            e.type = s.type;
            e.x = s.x;
            e.y = s.y;
            e.pointerId = s.id;
            _input->handlePointer(e);
        }
    }

private:
    std::unique_ptr<CCTouchInput> _input;
};

// A 480 × 320 headless view with a scene; `start` runs the scene (its touch-enabled layers register with the
// dispatcher) and `play` feeds touches through the real path.
class TouchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view);
        scene = CCScene::node();
    }
    void start() {
        view.frame(scene);
        player = std::make_unique<TouchPlayer>(view.view);
    }
    void play(const std::vector<Step>& steps) { player->play(steps); }

    HeadlessView view{480, 320};
    std::unique_ptr<TouchPlayer> player;
    Log log;
    CCScene* scene = nullptr;
};

}  // namespace menutest
