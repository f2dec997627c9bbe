#include "harness/PlayBot.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "ui/TopLayer.h"
#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "ui/BubbleMenuItem.h"
#include "flow/DaojuLayer.h"
#include "play/GameLayerSavePack.h"
#include "flow/GameScene.h"
#include "flow/GameWinFailLayer.h"
#include "map/BigMapLayer.h"
#include "map/BigMapScene.h"
#include "map/MapMenu.h"
#include "play/GuideTopLayer.h"
#include "harness/ScriptedInput.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UIAlertView.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "play/ObelPointInfo.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"

namespace harness {
namespace {

// The known buttons under the node in drawing order (visible, enabled menu items with a row).
void knownButtons(CCNode* node, std::vector<std::pair<CCMenuItem*, const BotButtonRow*>>& out) {
    if (!node || !node->visible()) return;
    if (auto* item = dynamic_cast<CCMenuItem*>(node)) {
        if (!item->isEnabled()) return;
        // A player cannot touch a button whose middle is off the window (one still moving in from below).
        const CGSize size = item->contentSize();
        const CGPoint middle = item->convertToWorldSpace(CGPoint(size.width / 2, size.height / 2));
        const CGSize window = CCDirector::sharedDirector()->winSize();
        if (middle.x < 0 || middle.y < 0 || middle.x > window.width || middle.y > window.height) return;
        if (const BotButtonRow* row = botButtonRowFor(item)) out.emplace_back(item, row);
        return;
    }
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i) knownButtons(static_cast<CCNode*>(c->objectAtIndex(i)), out);
}

// The visible pop-ups (TopLayers) under the node, in drawing order.
void popUps(CCNode* node, std::vector<TopLayer*>& out) {
    if (!node || !node->visible()) return;
    if (auto* layer = dynamic_cast<TopLayer*>(node)) out.push_back(layer);
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i) popUps(static_cast<CCNode*>(c->objectAtIndex(i)), out);
}

// The last visible overlay under the node (in drawing order) that closes at any touch.
CCNode* touchAnywhereOverlay(CCNode* node) {
    if (!node || !node->visible()) return nullptr;
    CCNode* found = closesAtAnyTouch(node) ? node : nullptr;
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i)
            if (CCNode* inner = touchAnywhereOverlay(static_cast<CCNode*>(c->objectAtIndex(i)))) found = inner;
    return found;
}

// The topmost visible guide under the node (the last in drawing order) that the table knows, and its row;
// nil when none shows.
GuideTopLayer* knownGuide(CCNode* node, const BotGuideRow** row) {
    if (!node || !node->visible()) return nullptr;
    GuideTopLayer* found = nullptr;
    if (auto* g = dynamic_cast<GuideTopLayer*>(node))
        if (const BotGuideRow* r = botGuideRowFor(g)) found = g, *row = r;
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i) {
            const BotGuideRow* inner = nullptr;
            if (GuideTopLayer* g = knownGuide(static_cast<CCNode*>(c->objectAtIndex(i)), &inner)) found = g, *row = inner;
        }
    return found;
}

// The prop a prop guide points at (its prop bar's button of the guided kind), when it can be pressed.
CCMenuItem* guidedProp(GuideTopLayer* guide) {
    auto* bar = guide ? dynamic_cast<DaojuLayer*>(guide->parent()) : nullptr;
    if (!bar || !bar->isGuide()) return nullptr;
    CCMenuItem* item = bar->itemOfKind(DaojuLayer::kindOfGuideType(bar->guideType()));
    return item && item->visible() && item->isEnabled() ? item : nullptr;
}

// Every visible menu item under the node.
void menuItems(CCNode* node, std::vector<CCMenuItem*>& out) {
    if (!node || !node->visible()) return;
    if (auto* item = dynamic_cast<CCMenuItem*>(node)) out.push_back(item);
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i) menuItems(static_cast<CCNode*>(c->objectAtIndex(i)), out);
}

CGPoint viewPointOf(CCNode* node, CGPoint local) {
    return CCDirector::sharedDirector()->convertToUI(node->convertToWorldSpace(local));
}

bool onScreen(CGPoint view) {
    const CGSize w = CCDirector::sharedDirector()->winSize();
    return view.x >= 0 && view.y >= 0 && view.x <= w.width && view.y <= w.height;
}

platform::WindowEvent touch(platform::WindowEvent::Type type, CGPoint at) {
    platform::WindowEvent e{};
    e.type = type;
    e.x = at.x;
    e.y = at.y;
    e.pointerId = 0;
    return e;
}

// The view point at the middle of a node.
CGPoint middleOf(CCNode* node) {
    const CGSize s = node->contentSize();
    return viewPointOf(node, CGPoint(s.width / 2, s.height / 2));
}

// The end screen (win or fail) a button stands on (nil when it stands on another screen).
GameWinFailLayer* endScreenOf(CCNode* node) {
    for (; node; node = node->parent())
        if (auto* screen = dynamic_cast<GameWinFailLayer*>(node)) return screen;
    return nullptr;
}

// The map button of an end screen's menu (a win without a star and the fail screen show map and replay), or nil.
CCMenuItem* endScreenMapButton(GameWinFailLayer* screen) {
    std::vector<CCMenuItem*> items;
    menuItems(screen->menu(), items);
    for (CCMenuItem* item : items)
        for (const std::string& name : buttonPictureNames(item))
            if (name == GameWinFailLayer::kMapButton && item->isEnabled()) return item;
    return nullptr;
}

constexpr const char* kOneLifeButton = "x99.png";
constexpr const char* kLivesCloseButton = "tilizhi_x.png";

// The player's record says whether a life is there (nil record: nothing is known, no life is assumed).
bool aLifeIsThere() {
    GameDataManager* data = GameDataManager::singleton();
    return data->saveInfo() && !data->isNoLife();
}
bool noLifeNow() {
    GameDataManager* data = GameDataManager::singleton();
    return data->saveInfo() && data->isNoLife();
}
bool canBuyALife() {
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    return save && save->totalGoldCount() >= GameDataManager::kOneLifePrice;
}

// A known button of the table under the node by its row's name (nil when none shows).
CCMenuItem* knownButtonNamed(CCNode* root, const std::string& name) {
    std::vector<std::pair<CCMenuItem*, const BotButtonRow*>> known;
    knownButtons(root, known);
    for (const auto& [item, row] : known)
        if (name == row->name) return item;
    return nullptr;
}

// Whether the row is a stage start pop-up's play (either panel).
bool startsStage(const BotButtonRow* row) {
    const std::string name = row ? row->name : "";
    return name == "#ksjm-ks" || name == "#ksjm-ks.png";
}

// The world map's frontier: the opened dot of the highest stage, when the map shows with its middle on the
// window, and the view point to tap it at (nil when none shows); a dot off the window is answered with
// `offWindow` set and its middle.
CCMenuItem* frontierDot(CCNode* running, CGPoint* at, bool* offWindow) {
    if (offWindow) *offWindow = false;
    auto* scene = dynamic_cast<BigMapScene*>(running);
    BigMapLayer* map = scene ? scene->mapLayer() : nullptr;
    MapMenu* dots = map ? map->dotmenu() : nullptr;
    if (!dots || !dots->visible()) return nullptr;
    CCMenuItem* best = nullptr;
    if (CCArray* c = dots->children())
        for (uint32_t i = 0; i < c->count(); ++i) {
            auto* item = dynamic_cast<CCMenuItem*>(static_cast<CCNode*>(c->objectAtIndex(i)));
            if (item && item->visible() && item->isEnabled() && (!best || item->tag() > best->tag())) best = item;
        }
    if (!best) return nullptr;
    // The middle of the dot's part on the window (a dot at the window's edge is still tapped on its half).
    const CGSize size = best->contentSize();
    const CGPoint a = viewPointOf(best, CGPoint(0, 0)), b = viewPointOf(best, CGPoint(size.width, size.height));
    const CGSize w = CCDirector::sharedDirector()->winSize();
    const float left = std::max(0.0f, std::min(a.x, b.x)), right = std::min(w.width, std::max(a.x, b.x));
    const float top = std::max(0.0f, std::min(a.y, b.y)), bottom = std::min(w.height, std::max(a.y, b.y));
    if (left >= right || top >= bottom) {
        // Off the window: where its middle is, so that the map can be dragged to it.
        *at = CGPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
        if (offWindow) *offWindow = true;
        return best;
    }
    *at = CGPoint((left + right) / 2, (top + bottom) / 2);
    return best;
}

// A one-finger drag on the window that moves what lies under it by `by` (view points), kept inside the
// window: a press, moves over kDragMoves frames, a still frame (no fling), and the release.
std::vector<platform::WindowEvent> dragBy(CGPoint by) {
    constexpr int kDragMoves = 8;
    const CGSize w = CCDirector::sharedDirector()->winSize();
    const float dx = std::clamp(by.x, -0.6f * w.width, 0.6f * w.width);
    const float dy = std::clamp(by.y, -0.6f * w.height, 0.6f * w.height);
    const CGPoint start(w.width / 2 - dx / 2, w.height / 2 - dy / 2);
    const CGPoint end(start.x + dx, start.y + dy);
    std::vector<platform::WindowEvent> events{touch(platform::WindowEvent::Type::PointerDown, start)};
    for (int i = 1; i <= kDragMoves; ++i) {
        const float t = static_cast<float>(i) / kDragMoves;
        events.push_back(touch(platform::WindowEvent::Type::PointerMoved, CGPoint(start.x + dx * t, start.y + dy * t)));
    }
    events.push_back(touch(platform::WindowEvent::Type::PointerMoved, end));
    events.push_back(touch(platform::WindowEvent::Type::PointerUp, end));
    return events;
}

}  // namespace

void PressCycleWatch::press(const std::string& key, long frame) {
    if (std::find(_keys.begin(), _keys.end(), key) == _keys.end()) {
        // A button not pressed since the last progress is progress itself; the keys stay, so that a cycle
        // through them is seen.
        _keys.push_back(key);
        _presses = 0;
        _since = frame;
    }
    ++_presses;
}

void PressCycleWatch::progress(long frame) {
    _keys.clear();
    _presses = 0;
    _since = frame;
}

bool PressCycleWatch::cycling(long frame, double secondsPerFrame, double seconds) const {
    return _presses >= kMinPresses && seconds > 0 &&
           static_cast<double>(frame - _since) * secondsPerFrame + 1e-9 >= seconds;
}

GameLayer* gameLayerOf(CCNode* runningScene) {
    auto* scene = dynamic_cast<GameScene*>(runningScene);
    return scene ? scene->gameLayer() : nullptr;
}

CCMenuItem* PlayBot::findButton(CCNode* root, const BotButtonRow** rowOut) {
    std::vector<std::pair<CCMenuItem*, const BotButtonRow*>> known;
    knownButtons(root, known);
    CCMenuItem* best = nullptr;
    const BotButtonRow* bestRow = nullptr;
    for (const auto& [item, row] : known)
        if (!bestRow || row->meaning < bestRow->meaning) best = item, bestRow = row;
    if (rowOut) *rowOut = bestRow;
    return best;
}

CCNode* PlayBot::findUnknownPopUp(CCNode* root) {
    std::vector<TopLayer*> layers;
    popUps(root, layers);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        // A guide of the table is answered as it asks, or waited for: never left.
        if (botGuideRowFor(dynamic_cast<GuideTopLayer*>(*it))) return nullptr;
        std::vector<std::pair<CCMenuItem*, const BotButtonRow*>> known;
        knownButtons(*it, known);
        bool answerable = false;
        for (const auto& [item, row] : known) answerable = answerable || row->meaning != ButtonMeaning::Close;
        if (!answerable) return *it;
        return nullptr;  // the topmost pop-up is one the bot answers
    }
    return nullptr;
}

void PlayBot::report(const std::string& line) {
    if (_reporter) {
        _reporter(line);
        return;
    }
    std::printf("harness: bot: %s\n", line.c_str());
    std::fflush(stdout);
}

bool PlayBot::waitingForALife() const { return _noLives && noLifeNow(); }

bool PlayBot::handleUnknownPopUp(CCNode* running, long frame, bool* tap, CGPoint* at) {
    *tap = false;
    UIAlertView* alert = showingAlert();
    CCNode* layer = alert ? nullptr : findUnknownPopUp(running);
    NSObject* popUp = alert ? static_cast<NSObject*>(alert) : static_cast<NSObject*>(layer);
    if (!popUp) {
        _popUp = nullptr;
        return false;
    }
    if (_popUp.get() != popUp) {
        _popUp = popUp;
        _popUpSince = frame;
        _popUpStage = 0;
    }
    const double waited = static_cast<double>(frame - _popUpSince) * _secondsPerFrame;
    const std::string name = popUp->className();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", waited);
    if (_popUpStage == 0 && waited + 1e-9 >= kPopUpPatience) {
        _popUpStage = 1;
        ++_popUpsLeft;
        if (alert) {
            const int button = alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : alert->defaultButtonIndex();
            report("left the alert \"" + alert->title() + "\" after " + seconds + ": button " + std::to_string(button) +
                   (button >= 0 ? " \"" + alert->buttonTitleAtIndex(button) + "\"" : std::string()));
            Ref<UIAlertView> keep(alert);
            if (button >= 0) alert->pressButtonAtIndex(button);
            return true;
        }
        // A tap on the first corner of the screen that no button covers.
        std::vector<CCMenuItem*> items;
        menuItems(layer, items);
        const CGSize w = CCDirector::sharedDirector()->winSize();
        for (CGPoint corner : {CGPoint(2, 2), CGPoint(w.width - 2, 2), CGPoint(2, w.height - 2),
                               CGPoint(w.width - 2, w.height - 2)}) {
            const CGPoint world = CCDirector::sharedDirector()->convertToGL(corner);
            bool covered = false;
            for (CCMenuItem* item : items) {
                const CGSize size = item->contentSize();
                const CGPoint local = item->convertToNodeSpace(world);
                covered = covered || (local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height);
            }
            if (covered) continue;
            *tap = true;
            *at = corner;
            break;
        }
        report("left the pop-up " + name + " it does not know after " + seconds +
               (*tap ? ": a tap beside its buttons" : ": no place to tap beside its buttons"));
        return true;
    }
    if (_popUpStage == 1 && waited + 1e-9 >= 2 * kPopUpPatience && layer) {
        _popUpStage = 2;
        ++_popUpsRemoved;
        report("took the pop-up " + name + " off the screen after " + seconds);
        Ref<CCNode> keep(layer);
        layer->removeFromParentAndCleanup(true);
        _popUp = nullptr;
        return true;
    }
    return true;  // waiting on it: no aiming into a pop-up
}

PlayBot::Aim PlayBot::chooseAim(GameLayer* g) {
    Aim aim;
    if (!g || g->gameState != GameLayer::kStatePlay || g->bullet || g->insertingBullet || !g->readyBullet) return aim;
    const int32_t ready = g->readyBullet->color();
    const int32_t next = g->nextBullet ? g->nextBullet->color() : -1;
    // Candidates, best first: 0 a group of the ready colour, 1 a group of the next colour (swap), 2 a ball of
    // the ready colour, 3 any ball; ties go to the ball nearest the hole (the largest path index).
    int bestRank = 4;
    int32_t bestIndex = -1;
    CGPoint bestPoint;
    for (NodeContainer* chain : {g->path1.get(), g->path2.get()}) {
        if (!chain) continue;
        for (ObelNode* n = chain->firstBall(); n; n = n->nextNode()) {
            if (!n->body() || !n->body()->visible() || n->realIndex() <= 0 || !n->body()->parent()) continue;
            const CGPoint view = viewPointOf(n->body()->parent(), n->body()->position());
            if (!onScreen(view)) continue;
            const bool pair = (n->nextNode() && n->nextNode()->color() == n->color()) ||
                              (n->previousNode() && n->previousNode()->color() == n->color());
            const int rank = n->color() == ready && pair ? 0 : n->color() == next && pair ? 1 : n->color() == ready ? 2 : 3;
            if (rank < bestRank || (rank == bestRank && n->realIndex() > bestIndex)) {
                bestRank = rank;
                bestIndex = n->realIndex();
                bestPoint = view;
            }
        }
    }
    if (bestRank == 4) return aim;
    aim.found = true;
    if (bestRank == 1 && g->gunState == GameLayer::kGunNormal && g->mapData) {
        aim.swap = true;
        aim.viewPoint = viewPointOf(g, g->mapData->obelPosition());
    } else {
        aim.viewPoint = bestPoint;
    }
    return aim;
}

PlayBot::Aim PlayBot::aimIntoGap(GameLayer* g) {
    Aim aim;
    if (!g || g->gameState != GameLayer::kStatePlay || g->bullet || g->insertingBullet || !g->readyBullet ||
        !g->mapData || !g->path1 || g->path1->length() < 2)
        return aim;
    ObelNode* first = g->path1->firstBall();
    ObelNode* second = first ? first->nextNode() : nullptr;
    if (!second) return aim;
    aim.found = true;
    // The lit balls' colour in the gun first: a swap when only the next ball has it.
    const int32_t lit = first->color();
    if (g->readyBullet->color() != lit && g->nextBullet && g->nextBullet->color() == lit &&
        g->gunState == GameLayer::kGunNormal) {
        aim.swap = true;
        aim.viewPoint = viewPointOf(g, g->mapData->obelPosition());
        return aim;
    }
    // The path point half-way between the two balls, where the guide's finger taps.
    const std::optional<CGPoint> gap = g->clearingGap();
    if (!gap) return Aim{};
    aim.viewPoint = viewPointOf(g, *gap);
    return aim;
}

void PlayBot::pressDown(CGPoint at, long frame, std::vector<platform::WindowEvent>& out) {
    out.push_back(touch(platform::WindowEvent::Type::PointerDown, at));
    _pressed = true;
    _pressAt = at;
    _nextDecision = frame + kDecisionGap;
}

std::vector<platform::WindowEvent> PlayBot::step(CCNode* running, long frame) {
    std::vector<platform::WindowEvent> out;
    if (!_queued.empty()) {
        out.push_back(_queued.front());
        _queued.erase(_queued.begin());
        return out;
    }
    if (_pressed) {
        out.push_back(touch(platform::WindowEvent::Type::PointerUp, _pressAt));
        _pressed = false;
        return out;
    }
    if (!running) return out;
    CGPoint at;
    // An alert takes every touch: nothing under it is pressed. A pop-up takes the touches of the screen
    // under it: only its own buttons are.
    CCMenuItem* button = nullptr;
    // An overlay that any touch closes (the level's goal, a help bubble): a tap in the middle of the window.
    // The overlay's panels of that kind (the stand-in store's) count too.
    OverlayRoot* overlay = OverlayRoot::currentOverlay();
    // A guide of the table is answered as it asks; one whose answer is its page's OK goes on to the buttons.
    const BotGuideRow* guideRow = nullptr;
    if (GuideTopLayer* guide = showingAlert() ? nullptr : knownGuide(running, &guideRow);
        guide && guideRow->answer != GuideAnswer::OkButton) {
        _popUp = nullptr;
        if (frame < _nextDecision) return out;
        const CGSize w = CCDirector::sharedDirector()->winSize();
        bool swap = false;
        switch (guideRow->answer) {
            case GuideAnswer::TapShooter: at = viewPointOf(guide, guide->obelPosition()); break;
            case GuideAnswer::TapTowardsGift: at = viewPointOf(guide, GuideTopLayer::vipTarget()); break;
            case GuideAnswer::TapAnywhere: at = CGPoint(w.width / 2, w.height / 2); break;
            case GuideAnswer::PressGuidedProp: {
                CCMenuItem* prop = guidedProp(guide);
                if (!prop) return out;  // the bar holds its buttons off for a moment
                at = middleOf(prop);
                break;
            }
            case GuideAnswer::ShootIntoGap: {
                const Aim aim = aimIntoGap(gameLayerOf(running));
                if (!aim.found) return out;  // a ball still flies: the shot waits
                at = aim.viewPoint;
                swap = aim.swap;
                break;
            }
            case GuideAnswer::OkButton: break;
        }
        if (guideRow->answer == GuideAnswer::ShootIntoGap) {
            ++(swap ? _swaps : _shots);
            _cycle.progress(frame);
        } else {
            ++_presses;
        }
        pressDown(at, frame, out);
        return out;
    }
    if (!showingAlert() && (touchAnywhereOverlay(running) || (overlay && touchAnywhereOverlay(overlay)))) {
        _popUp = nullptr;
        if (frame < _nextDecision) return out;
        const CGSize w = CCDirector::sharedDirector()->winSize();
        at = CGPoint(w.width / 2, w.height / 2);
        ++_presses;
        pressDown(at, frame, out);
        return out;
    }
    // An alert whose button the table knows is answered by it, in the bot's own time.
    if (UIAlertView* alert = showingAlert()) {
        int known = -1;
        for (int i = 0; i < alert->numberOfButtons() && known < 0; ++i)
            if (botButtonRowForAlertButton(alert->buttonTitleAtIndex(i))) known = i;
        if (known >= 0) {
            _popUp = nullptr;
            if (frame < _nextDecision) return out;
            report("answered the alert \"" + alert->title() + "\": button " + std::to_string(known) + " \"" +
                   alert->buttonTitleAtIndex(known) + "\"");
            Ref<UIAlertView> keep(alert);
            alert->pressButtonAtIndex(known);
            ++_presses;
            _nextDecision = frame + kDecisionGap;
            return out;
        }
    }
    // A level plays, or a life came back (refilled, bought): the bot starts stages again. A life back after
    // the wait is progress: the presses before the wait make no cycle with those after it.
    if (_noLives && (gameLayerOf(running) || aLifeIsThere())) {
        _noLives = false;
        _cycle.progress(frame);
    }
    const BotButtonRow* row = nullptr;
    if (!showingAlert()) {
        std::vector<TopLayer*> layers;
        popUps(running, layers);
        // The world map with no pop-up over it: on at the frontier dot (the map's back button would leave
        // it for the title menu). Out of lives the bot starts nothing and waits.
        if (layers.empty() && dynamic_cast<BigMapScene*>(running)) {
            _popUp = nullptr;
            if (_noLives || frame < _nextDecision) return out;
            bool offWindow = false;
            if (CCMenuItem* dot = frontierDot(running, &at, &offWindow); dot && offWindow) {
                // The map is dragged so that the dot comes towards the window's middle, one event a frame.
                const CGSize w = CCDirector::sharedDirector()->winSize();
                std::vector<platform::WindowEvent> drag = dragBy(CGPoint(w.width / 2 - at.x, w.height / 2 - at.y));
                out.push_back(drag.front());
                _queued.assign(drag.begin() + 1, drag.end());
                ++_drags;
                _cycle.press("BigMapScene drag", frame);
                _nextDecision = frame + static_cast<long>(drag.size()) + kDecisionGap;
                return out;
            } else if (dot) {
                ++_presses;
                ++_dotTaps;
                _cycle.press("BigMapScene dot " + std::to_string(dot->tag()), frame);
                pressDown(at, frame, out);
                return out;
            }
        }
        CCNode* root = layers.empty() ? running : layers.back();
        button = findButton(root, &row);
        // After a win the bot goes on: a win without a star offers map and replay, and it takes the map
        // (replaying spends a life each time and never opens the next stage). Out of lives, a fail screen's
        // replay would only bring the lives pop-up back: the bot goes to the map and waits for a life there.
        if (button && row->meaning == ButtonMeaning::Replay)
            if (GameWinFailLayer* end = endScreenOf(button); end && (end->isWinScreen() || _noLives))
                if (CCMenuItem* map = endScreenMapButton(end)) button = map, row = nullptr;
        // Out of lives with the gold for one, the lives pop-up's one life for gold is bought, as a player would
        // rather than wait for the refill.
        if (button && noLifeNow() && canBuyALife())
            if (CCMenuItem* one = knownButtonNamed(root, kOneLifeButton)) button = one, row = botButtonRowFor(one);
        // Out of lives (the bot closed the lives pop-up), a stage start pop-up is closed, not played again.
        if (button && _noLives && startsStage(row)) {
            std::vector<std::pair<CCMenuItem*, const BotButtonRow*>> known;
            knownButtons(root, known);
            button = nullptr;
            for (const auto& [item, r] : known)
                if (r->meaning == ButtonMeaning::Close) {
                    button = item;
                    row = r;
                    break;
                }
        }
    }
    if (!button) {
        // An unknown pop-up's clock runs every frame; when the bot leaves it with a tap, the tap goes at once.
        bool tap = false;
        if (handleUnknownPopUp(running, frame, &tap, &at)) {
            if (!tap) return out;
            pressDown(at, frame, out);
            return out;
        }
    } else {
        _popUp = nullptr;
    }
    if (frame < _nextDecision) return out;
    if (button) {
        at = middleOf(button);
        ++_presses;
        // The lives pop-up's close: no lives to start a stage with (the pop-up opens when they are out).
        if (row && std::string(row->name) == kLivesCloseButton) _noLives = true;
        const std::vector<std::string> names = buttonPictureNames(button);
        _cycle.press(std::string(running->className()) + " " + (row ? row->name : names.empty() ? "?" : names.front()),
                     frame);
    } else {
        const Aim aim = chooseAim(gameLayerOf(running));
        if (!aim.found) return out;
        at = aim.viewPoint;
        ++(aim.swap ? _swaps : _shots);
        _cycle.progress(frame);
    }
    pressDown(at, frame, out);
    return out;
}

}  // namespace harness
