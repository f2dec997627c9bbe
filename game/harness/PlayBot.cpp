#include "harness/PlayBot.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "flow/GameLayerSavePack.h"
#include "flow/GameScene.h"
#include "labels/CCLabelProtocol.h"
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

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Whether a picture's file name says "ok" as a word of its own ("ok.png", "btn_ok-hd.png", "OK2.png").
bool namesOk(const std::string& name) {
    const std::string n = lower(name.substr(name.find_last_of('/') + 1));
    for (std::size_t at = n.find("ok"); at != std::string::npos; at = n.find("ok", at + 1)) {
        const bool before = at == 0 || !std::isalpha(static_cast<unsigned char>(n[at - 1]));
        const bool after = at + 2 >= n.size() || !std::isalpha(static_cast<unsigned char>(n[at + 2]));
        if (before && after) return true;
    }
    return false;
}

bool showsOk(CCNode* node) {
    if (!node) return false;
    if (auto* label = dynamic_cast<CCLabelProtocol*>(node)) return lower(label->string()) == "ok";
    if (auto* sprite = dynamic_cast<CCSprite*>(node)) {
        for (const auto& [key, t] : CCTextureCache::sharedTextureCache()->textures())
            if (t.get() == sprite->texture() && namesOk(key)) return true;
    }
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i)
            if (showsOk(static_cast<CCNode*>(c->objectAtIndex(i)))) return true;
    return false;
}

CCMenuItem* findOk(CCNode* node) {
    if (!node || !node->visible()) return nullptr;
    if (auto* item = dynamic_cast<CCMenuItem*>(node)) {
        if (item->isEnabled() && showsOk(item)) return item;
        return nullptr;
    }
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i)
            if (CCMenuItem* found = findOk(static_cast<CCNode*>(c->objectAtIndex(i)))) return found;
    return nullptr;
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

CCMenuItem* PlayBot::findOkButton(CCNode* root) { return findOk(root); }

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
    if (frame < _nextDecision || !running) return out;
    CGPoint at;
    if (CCMenuItem* ok = findOkButton(running)) {
        const CGSize s = ok->contentSize();
        at = viewPointOf(ok, CGPoint(s.width / 2, s.height / 2));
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
