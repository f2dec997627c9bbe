/*
 * Loads a list of keyframe tracks, builds their nodes and later runs the tracks' actions on them.
 * Loading fills listTimeLines_ and endPoint_, then buildNodes puts the image and particle nodes
 * into dict_ under their decimal track index, still without a parent. Callers swap nodes or add
 * buttons between loading and playing, since attaching happens at play time. A lookup goes from
 * file name to track, from track to index, and from index to the node in dict_. Buttons are also
 * gathered in menuDict_ by their parent's index, and playing turns those groups into menus before
 * the tracks run.
 */
#include "anim/AeAnimation.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "director/CCDirector.h"
#include "menus/CCMenu.h"
#include "nodes/CCLayer.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/FileRead.h"
#include "platform/SystemLog.h"
#include "sprites/CCSprite.h"
#include "support/CCArray.h"
#include "support/CCFileUtils.h"
#include "support/NSArray.h"
#include "support/NSDictionary.h"

namespace {

// A z order or index difference computed without overflow and kept within int.
int clampInt(int64_t v) {
    // Negating an index of -2147483648 gives 2147483648 in 64 bits, which is cut here to
    // 2147483647.
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Whether `node` is `other` or one of its ancestors: adding `node` below `other` would make a loop.
bool isAncestorOrSelf(const CCNode* node, const CCNode* other) {
    // The walk goes upward from `other` through its parents, so a null `other` gives false.
    for (const CCNode* n = other; n; n = n->parent())
        if (n == node) return true;
    return false;
}

}  // namespace

std::string aeIndexKey(int index) { return std::to_string(index); }

std::string iphone5FileName(const std::string& name) {
    // The height is compared exactly, so a window of any other height keeps the plain name.
    if (CCDirector::sharedDirector()->winSize().height != 568.f) return name;
    const std::size_t slash = name.find_last_of('/');
    // A dot counts as the start of an extension only after the last slash: "a/menu.json" becomes
    // "a/menu-iphone5.json", while "v1.2/menu" keeps its whole name and becomes
    // "v1.2/menu-iphone5.json".
    const std::size_t dot = name.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? name.substr(0, dot)
                                 : name;
    return stem + "-iphone5.json";
}

std::string aeAnimationPath(const std::string& name) {
    return CCFileUtils::sharedFileUtils()->bundlePath() + "/" + iphone5FileName(name);
}

std::string aeSingleAnimationPath(const std::string& name) { return CCFileUtils::sharedFileUtils()->bundlePath() + "/" + name; }

// ---- Creation and loading ---------------------------------------------------------------------------

AeAnimation* AeAnimation::animationWithJsonFile(const std::string& path) {
    return obelCreate<AeAnimation>([&](AeAnimation* a) { return a->initWithJsonFile(path); });
}

AeAnimation* AeAnimation::animationWithJsonFile(const std::string& path, int initType) {
    return obelCreate<AeAnimation>([&](AeAnimation* a) { return a->initWithJsonFile(path, initType); });
}

AeAnimation::~AeAnimation() = default;

bool AeAnimation::initCommon() {
    // Shared first step of the file and text initialisers. It must run before load and buildNodes,
    // and it supplies the layer that playing attaches nodes to even when the file yields no
    // tracks.
    if (!NSObject::init()) return false;
    layer_ = CCLayer::node();
    dict_ = NSMutableDictionary::dictionary();
    menuDict_ = NSMutableDictionary::dictionary();
    return layer_ != nullptr;
}

bool AeAnimation::initWithJsonFile(const std::string& path) { return initWithJsonFile(path, kArchiveImage); }

bool AeAnimation::initWithJsonFile(const std::string& path, int initType) {
    if (!initCommon()) return false;
    std::vector<uint8_t> bytes;
    const platform::FileRead r = platform::readFile(path, kMaxFileBytes, bytes);
    // A failed read is logged and not returned as an error: buildNodes then runs over an empty
    // track list and the initialiser still succeeds, so the screen has a layer to add.
    if (r == platform::FileRead::Ok) {
        load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else {
        platform::systemLogf("AeAnimation: %s: %s", path.c_str(), platform::describe(r));
    }
    buildNodes(initType);
    return true;
}

bool AeAnimation::initWithJsonFile(const std::string& path, int initType, const std::string& preDir) {
    // The folder has to be stored before the call below, because buildNodes runs inside it and
    // puts the folder in front of image, particle and sound names.
    preDirectory_ = preDir;
    return initWithJsonFile(path, initType);
}

bool AeAnimation::initWithJsonText(std::string_view text, int initType) {
    if (!initCommon()) return false;
    load(text);
    buildNodes(initType);
    return true;
}

void AeAnimation::load(std::string_view text) {
    bool ok = false;
    const Value root = Value::fromJSONString(text, &ok);
    // Text that does not parse, or whose root is not an array, leaves the track list empty and
    // endPoint_ at 0.
    if (!ok || !root.isArray()) {
        platform::systemLogf("AeAnimation: not an animation file (a JSON array of tracks)");
        return;
    }
    std::size_t tracks = 0;
    for (const Value& element : root.asArray()) {
        if (!element.isDictionary()) continue;  // not a track
        // The count covers dictionary elements, compositions included, and not other array
        // elements. The 2049th dictionary ends the loop, which bounds the number of nodes a file
        // can ask for.
        if (++tracks > kMaxTracks) {
            platform::systemLogf("AeAnimation: tracks after the first %zu are left out", kMaxTracks);
            break;
        }
        Ref<AeAnimationTimeLine> t = AeAnimationTimeLine::timeLineWithDictonary(element);
        if (!t) continue;
        // A composition describes the whole animation and is not stored as a track, so it gets no
        // node. If a file holds several, their breakpoints add up while the last one sets the end
        // time and size. A negative out-point becomes 0, as endPoint_ is later used as a delay.
        if (t->isComposition()) {
            listBreakpoints_.insert(listBreakpoints_.end(), t->listBreakpoints().begin(), t->listBreakpoints().end());
            endPoint_ = std::max(t->outPoint(), 0.f);
            layersize_ = CGSizeMake(static_cast<float>(t->width()), static_cast<float>(t->height()));
        } else {
            listTimeLines_.push_back(t);
        }
    }
}

CCNode* AeAnimation::makeNode(AeAnimationTimeLine* track, int initType) {
    std::string name = track->fileName();
    // An empty name or one starting with '#' marks a place for the caller to fill. Font and
    // particle names are let through to their own branches below even when they start with '#'.
    const bool holderName = name.empty() || name[0] == '#';
    if (holderName && !name.ends_with(".fnt") && !name.ends_with(".plist")) {
        if (preDirectory_.empty()) return nullptr;  // a holder: the screen fills it
        // With a folder set, holders are loaded as images instead of being left open: "#ok" in
        // folder "menu" becomes "menu/#ok.png".
        if (!name.ends_with(".png")) name += ".png";
    }
    const std::string folder = preDirectory_.empty() ? std::string() : preDirectory_ + "/";
    if (name.ends_with(".plist")) {
        // The particle file is the part after the bar: "spark|fire.plist" loads "fire.plist" from
        // the folder.
        const std::size_t bar = name.find('|');
        if (bar == std::string::npos) return nullptr;  // skipped, not recorded
        auto* p = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>(folder + name.substr(bar + 1));
        if (!p) {
            absentFileList_.push_back(name);
            return nullptr;
        }
        // The system is kept still until initSprite decides, from the track's in-point, whether it
        // emits at once or waits.
        p->stopSystem();
        return p;
    }
    // Font tracks get no node here and are not noted as absent; a caller can supply one through
    // replaceSpriteWithFileName.
    if (name.ends_with(".fnt")) return nullptr;
    const std::string path = folder + name;
    CCSprite* sprite = nullptr;
    // An initType outside the three sources leaves the sprite null, so the name is noted as absent
    // below. The noted name has no folder but does include a ".png" added above.
    switch (initType) {
        case kArchiveImage: sprite = CheatSprite::spriteWithFile(path); break;
        case kSpriteFrame: sprite = CCSprite::spriteWithSpriteFrameName(path); break;
        case kImageFile: sprite = CCSprite::spriteWithFile(path); break;
        default: break;
    }
    if (!sprite) {
        absentFileList_.push_back(name);
        return nullptr;
    }
    // An archive image that is missing still gives an (empty) sprite, so layers hanging from it keep
    // their place; the name is noted all the same.
    if (!sprite->texture()) absentFileList_.push_back(name);
    return sprite;
}

void AeAnimation::buildNodes(int initType) {
    dict_ = NSMutableDictionary::dictionary();
    // Going from the last track to the first lets the earlier track win a shared index: if tracks
    // 3 and 7 both have index 5, the node of 7 is stored first and then replaced by that of 3.
    for (std::size_t i = listTimeLines_.size(); i-- > 0;) {
        AeAnimationTimeLine* track = listTimeLines_[i];
        // An exception while making one node costs that track alone; the loop goes on with the
        // rest.
        try {
            if (track->isSound()) {
                // A sound has no node, so its folder is written into the track's name, which
                // playSoundAction later hands to the sound sink.
                if (!preDirectory_.empty()) track->setFileName(preDirectory_ + "/" + track->fileName());
                continue;
            }
            if (CCNode* node = makeNode(track, initType)) dict_->setObject(node, aeIndexKey(track->index()));
        } catch (const std::exception& e) {
            platform::systemLogf("AeAnimation: track %s skipped: %s", track->fileName().c_str(), e.what());
        }
    }
}

// ---- Playing ----------------------------------------------------------------------------------------

CCNode* AeAnimation::nodeOf(NSMutableDictionary* dict, int index) const {
    // Gives null for a null dictionary, a missing key and a stored object that is not a node, so
    // callers need one check.
    return dict ? dynamic_cast<CCNode*>(dict->objectForKey(aeIndexKey(index))) : nullptr;
}

void AeAnimation::runTracks(NSMutableDictionary* dict, bool addNodes) {
    // A child can be attached before its own parent is, since both nodes already exist in the
    // dictionary; the order of tracks in the file does not have to follow the hierarchy.
    for (std::size_t i = listTimeLines_.size(); i-- > 0;) {
        AeAnimationTimeLine* track = listTimeLines_[i];
        if (track->isSound()) {
            // Without addNodes the tracks run on nodes that are already placed: nothing is
            // attached and sounds stay silent.
            if (addNodes) {
                if (CCAction* a = track->playSoundAction(endPoint_)) layer_->runAction(a);
            }
            continue;
        }
        CCNode* node = nodeOf(dict, track->index());
        if (!node) continue;
        // The first keyframe is applied before the action starts, because the actions built below
        // take the node's current state as their starting point.
        track->initSprite(node);
        // Menu items are left out because playWithAutoRemove puts them into menus. Nodes that
        // already have a parent stay where they are, so a second play does not add them twice.
        if (addNodes && !dynamic_cast<CCMenuItem*>(node) && !node->parent()) {
            // Parent 0 stands for the layer. The z order is the negated index, so index 1 (z -1)
            // is drawn over index 5 (z -5). The ancestor test matters because a caller may have
            // put a node holding this layer into the dictionary.
            if (track->parent() == 0) {
                if (!isAncestorOrSelf(node, layer_))
                    layer_->addChild(node, clampInt(-static_cast<int64_t>(track->index())), track->index());
            } else if (CCNode* parent = nodeOf(dict, track->parent()); parent && !isAncestorOrSelf(node, parent)) {
                // Here z is relative to the parent's index: under parent 4, index 6 gets -2 and
                // lies behind it, while index 3 gets 1 and lies in front.
                parent->addChild(node, clampInt(static_cast<int64_t>(track->parent()) - track->index()));
            }
        }
        if (CCAction* a = track->action(endPoint_, node)) node->runAction(a);
    }
}

void AeAnimation::scheduleRemoval() {
    // The block works on the node it is handed and captures nothing, so the removal still happens
    // after the player has been released.
    layer_->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(endPoint_),
        CCCallBlockN::actionWithBlock([](CCNode* layer) { layer->removeFromParentAndCleanup(true); })));
}

void AeAnimation::playWithAutoRemove(bool autoRemove) {
    // Menus first, so that the items' holders find them in place.
    for (const auto& [key, value] : *menuDict_) {
        // Each entry holds the buttons that share one parent, under that parent's index as key.
        auto* items = dynamic_cast<NSArray*>(value.get());
        if (!items) continue;
        // An item already in a menu (a second play) is not taken again.
        CCArray* array = CCArray::arrayWithCapacity(static_cast<uint32_t>(items->count()));
        for (std::size_t i = 0; i < items->count(); ++i)
            if (auto* item = dynamic_cast<CCNode*>(items->objectAtIndex(i)); item && !item->parent()) array->addObject(item);
        // On a second play the items already have parents, the array stays empty and no further
        // menu is made.
        if (array->count() == 0) continue;
        CCMenu* menu = CCMenu::menuWithArray(array);
        if (!menu) continue;
        // With the menu at the origin, the positions that initSprite gives the items count in the
        // coordinates of the menu's parent.
        menu->setPosition(CGPointZero);
        if (key == "0") {
            layer_->addChild(menu, 0);
        } else if (CCNode* parent = dynamic_cast<CCNode*>(dict_->objectForKey(key))) {
            parent->addChild(menu, 0);
        }
    }
    runTracks(dict_, true);
    if (autoRemove) scheduleRemoval();
}

void AeAnimation::playWithAutoRemoveWithSprites(bool autoRemove, CCLayer* layer, NSMutableDictionary* dict) {
    // Layer and dictionary are taken over together or not at all, so that later lookups and the
    // removal refer to the same set of nodes.
    if (layer && dict) {
        layer_ = layer;
        dict_ = dict;
    }
    // The argument is passed, not dict_: with a null dictionary no node is found and no track
    // plays. This player's own tracks must use the same indices as the borrowed nodes.
    runTracks(dict, false);
    // After a takeover layer_ is the borrowed layer, which leaves after this player's endPoint_
    // and not that of the player it came from.
    if (autoRemove) scheduleRemoval();
}

// ---- Lookups ----------------------------------------------------------------------------------------

int AeAnimation::findTrack(const std::string& name) const {
    // Sounds are passed over since they have no node. The result is a position in listTimeLines_,
    // which is not the track's index used as dictionary key.
    for (std::size_t i = listTimeLines_.size(); i-- > 0;) {
        const AeAnimationTimeLine* t = listTimeLines_[i];
        if (!t->isSound() && t->fileName() == name) return static_cast<int>(i);
    }
    return -1;
}

CCNode* AeAnimation::getSpriteWithFilename(const std::string& name) const {
    const int i = findTrack(name);
    return i < 0 ? nullptr : nodeOf(dict_, listTimeLines_[i]->index());
}

int AeAnimation::replaceSpriteWithFileName(CCNode* node, const std::string& name) {
    const int i = findTrack(name);
    if (i < 0) return -1;
    const std::string key = aeIndexKey(listTimeLines_[i]->index());
    // This changes the dictionary and not the node tree, so a replacement has to come before the
    // play that attaches it. With the key removed, runTracks finds no node and skips the track.
    if (node) dict_->setObject(node, key);
    else dict_->removeObjectForKey(key);
    return i;
}

CCMenuItem* AeAnimation::setMenuItemWithFileName(CCNode* sprite, const std::string& holderName, ccMenuItemBlock block) {
    const int i = findTrack(holderName);
    if (i < 0) {
        // The insert succeeds once per name, so repeated requests for the same missing holder log
        // one line.
        if (loggedHolders_.insert(holderName).second)
            platform::systemLogf("AeAnimation: no layer named %s for a button", holderName.c_str());
        return nullptr;
    }
    BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(sprite, nullptr, std::move(block));
    if (!item) return nullptr;
    item->setHolderName(holderName);
    // The item takes the holder's key, so the holder's keyframes place and move the button.
    replaceSpriteWithFileName(item, holderName);
    // Grouping by parent index lets buttons under one parent share a menu; playWithAutoRemove
    // reads the same key to find where the menu goes.
    const std::string key = aeIndexKey(listTimeLines_[i]->parent());
    auto* items = dynamic_cast<NSMutableArray*>(menuDict_->objectForKey(key));
    if (!items) {
        items = NSMutableArray::array();
        menuDict_->setObject(items, key);
    }
    items->addObject(item);
    return item;
}

CGPoint AeAnimation::getPositionWithFileName(const std::string& name) const {
    const int i = findTrack(name);
    // An unknown name and a track without position keyframes both give the zero point. Otherwise
    // the answer is the first keyframe, not where the node is now.
    if (i < 0 || listTimeLines_[i]->listPosition().empty()) return CGPointZero;
    return listTimeLines_[i]->listPosition()[0].startPos();
}

std::vector<std::string> AeAnimation::getFileListArray() const {
    std::vector<std::string> out;
    for (std::size_t i = listTimeLines_.size(); i-- > 0;) {
        const std::string& name = listTimeLines_[i]->fileName();
        if (listTimeLines_[i]->isSound()) {
            // A name without a folder is taken whole (it names a file of the bundle's resource folder).
            const std::size_t slash = name.find_last_of('/');
            // "snd/ding.mp3" is listed as "ding.mp3".
            out.push_back(slash == std::string::npos ? name : name.substr(slash + 1));
        } else {
            out.push_back(name);
        }
    }
    return out;
}

void AeAnimation::removeAndCleanup(bool cleanup) {
    // Clearing the dictionary drops the player's hold on the nodes. Tracks and end time stay, but
    // a later play finds no nodes for them.
    if (layer_) layer_->removeFromParentAndCleanup(cleanup);
    if (dict_) dict_->removeAllObjects();
}
