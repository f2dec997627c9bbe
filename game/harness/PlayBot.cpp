#include "harness/PlayBot.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/TopLayer.h"
#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "app/BubbleMenuItem.h"
#include "flow/DaojuLayer.h"
#include "flow/GameLayerSavePack.h"
#include "flow/GameScene.h"
#include "flow/GuideTopLayer.h"
#include "harness/ScriptedInput.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UIAlertView.h"
#include "menus/CCMenuItem.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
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

// The score bar's gift guide under the node (it waits for a touch towards the tutorial gift), or nil.
GuideTopLayer* giftGuide(CCNode* node) {
    if (!node || !node->visible()) return nullptr;
    if (auto* g = dynamic_cast<GuideTopLayer*>(node); g && g->type() == 2) return g;
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i)
            if (GuideTopLayer* g = giftGuide(static_cast<CCNode*>(c->objectAtIndex(i)))) return g;
    return nullptr;
}

// The prop the score bar's prop guide points at (the guide ends only by a press on it, with play held until
// then), or nil when no prop guide shows under the node.
CCMenuItem* propGuideButton(CCNode* node) {
    if (!node || !node->visible()) return nullptr;
    if (auto* bar = dynamic_cast<DaojuLayer*>(node)) {
        if (!bar->isGuide() || !bar->guidelayer() || !bar->guidelayer()->visible()) return nullptr;
        CCMenuItem* item = bar->itemOfKind(DaojuLayer::kindOfGuideType(bar->guideType()));
        return item && item->visible() && item->isEnabled() ? item : nullptr;
    }
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i)
            if (CCMenuItem* item = propGuideButton(static_cast<CCNode*>(c->objectAtIndex(i)))) return item;
    return nullptr;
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

}  // namespace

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

std::vector<platform::WindowEvent> PlayBot::step(CCNode* running, long frame) {
    std::vector<platform::WindowEvent> out;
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
    // The gift guide: a tap on the tutorial gift (the direction the guide asks for) ends it, and the shot
    // that follows hits the gift.
    if (GuideTopLayer* guide = showingAlert() ? nullptr : giftGuide(running)) {
        _popUp = nullptr;
        if (frame < _nextDecision) return out;
        at = viewPointOf(guide, GuideTopLayer::vipTarget());
        ++_presses;
        out.push_back(touch(platform::WindowEvent::Type::PointerDown, at));
        _pressed = true;
        _pressAt = at;
        _nextDecision = frame + kDecisionGap;
        return out;
    }
    // The prop guide: a press on the prop it points at, as the guide asks.
    if (CCMenuItem* prop = showingAlert() ? nullptr : propGuideButton(running)) {
        _popUp = nullptr;
        if (frame < _nextDecision) return out;
        const CGSize s = prop->contentSize();
        at = viewPointOf(prop, CGPoint(s.width / 2, s.height / 2));
        ++_presses;
        out.push_back(touch(platform::WindowEvent::Type::PointerDown, at));
        _pressed = true;
        _pressAt = at;
        _nextDecision = frame + kDecisionGap;
        return out;
    }
    if (!showingAlert() && (touchAnywhereOverlay(running) || (overlay && touchAnywhereOverlay(overlay)))) {
        _popUp = nullptr;
        if (frame < _nextDecision) return out;
        const CGSize w = CCDirector::sharedDirector()->winSize();
        at = CGPoint(w.width / 2, w.height / 2);
        ++_presses;
        out.push_back(touch(platform::WindowEvent::Type::PointerDown, at));
        _pressed = true;
        _pressAt = at;
        _nextDecision = frame + kDecisionGap;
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
    if (!showingAlert()) {
        std::vector<TopLayer*> layers;
        popUps(running, layers);
        button = findButton(layers.empty() ? running : layers.back());
    }
    if (!button) {
        // An unknown pop-up's clock runs every frame; when the bot leaves it with a tap, the tap goes at once.
        bool tap = false;
        if (handleUnknownPopUp(running, frame, &tap, &at)) {
            if (!tap) return out;
            out.push_back(touch(platform::WindowEvent::Type::PointerDown, at));
            _pressed = true;
            _pressAt = at;
            _nextDecision = frame + kDecisionGap;
            return out;
        }
    } else {
        _popUp = nullptr;
    }
    if (frame < _nextDecision) return out;
    if (button) {
        const CGSize s = button->contentSize();
        at = viewPointOf(button, CGPoint(s.width / 2, s.height / 2));
        ++_presses;
    } else {
        const Aim aim = chooseAim(gameLayerOf(running));
        if (!aim.found) return out;
        at = aim.viewPoint;
        ++(aim.swap ? _swaps : _shots);
    }
    out.push_back(touch(platform::WindowEvent::Type::PointerDown, at));
    _pressed = true;
    _pressAt = at;
    _nextDecision = frame + kDecisionGap;
    return out;
}

}  // namespace harness
