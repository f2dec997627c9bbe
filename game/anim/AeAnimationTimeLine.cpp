/*
 * Reads one track of an animation file and turns its keyframes into actions. loadData fills one
 * list per property; initSprite puts a node into the state of the first keyframes, and action then
 * builds a sequence per property and runs them side by side. The two belong together: initSprite
 * hides or stops a node with a later in-point, and the action brings it in. Sound tracks skip the
 * keyframe lists and use playSoundAction instead.
 */
#include "anim/AeAnimationTimeLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "actions/CCActionCamera.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "nodes/CCNode.h"
#include "nodes/CCNodeRGBA.h"
#include "particles/CCParticleSystem.h"

namespace {

// Appends the dictionaries of one keyframe list in file order. A missing key or a value that is
// not an array leaves the list empty, and other elements are skipped without counting towards the
// limit.
template <class Item>
void readList(const Value& dict, const char* key, std::vector<Item>& list) {
    const Value& v = dict[key];
    if (!v.isArray()) return;
    for (const Value& element : v.asArray()) {
        if (!element.isDictionary()) continue;
        if (list.size() >= AeAnimationTimeLine::kMaxKeyframes) break;
        Item item;
        item.initWithDictionary(element);
        list.push_back(item);
    }
}

// A balanced tree of two-action composites over [b, e): the same timing as a left fold, but the depth
// grows with the logarithm of the count.
template <class T>
CCFiniteTimeAction* balanced(const std::vector<CCFiniteTimeAction*>& v, std::size_t b, std::size_t e) {
    // The range must hold at least one action, which composite ensures by answering null for an
    // empty list. Five actions split into two and three, giving three levels of nesting where a
    // left fold would give four.
    if (e - b == 1) return v[b];
    const std::size_t m = b + (e - b) / 2;
    return T::actionOne(balanced<T>(v, b, m), balanced<T>(v, m, e));
}
template <class T>
CCFiniteTimeAction* composite(const std::vector<CCFiniteTimeAction*>& v) {
    return v.empty() ? nullptr : balanced<T>(v, 0, v.size());
}

// Adds one kind's steps, repeated kLoopTimes when the track's comment is that kind's loop tag.
void addKind(std::vector<CCFiniteTimeAction*>& out, const std::vector<CCFiniteTimeAction*>& steps,
             const std::string& comment, const char* loopTag) {
    CCFiniteTimeAction* seq = composite<CCSequence>(steps);
    // A property without keyframes adds nothing to the spawn.
    if (!seq) return;
    // The whole comment has to equal the tag, so a track can loop one property while its others
    // run once.
    if (comment == loopTag) seq = CCRepeat::actionWithAction(seq, AeAnimationTimeLine::kLoopTimes);
    out.push_back(seq);
}

// Compares each axis on its own: (10, 10) and (11, 9) are near, (10, 10) and (12, 10) are not.
// Used to recognise a control point that sits on its keyframe.
bool near(const CGPoint& a, const CGPoint& b) {
    return std::fabs(a.x - b.x) <= 1.1f && std::fabs(a.y - b.y) <= 1.1f;
}

// The particle counterpart of show and hide. A node that is not a particle system, such as one a
// caller put in its place, is left alone.
CCFiniteTimeAction* emitter(bool on) {
    return CCCallBlockN::actionWithBlock([on](CCNode* n) {
        if (auto* p = dynamic_cast<CCParticleSystem*>(n)) {
            if (on) p->resetSystem();
            else p->stopSystem();
        }
    });
}

}  // namespace

bool aeIsSoundName(const std::string& name) {
    // The extension may stand anywhere in the name, so "a.mp3.x" is a sound too, unlike the
    // particle test, which looks at the end.
    return name.find(".mp3") != std::string::npos || name.find(".aac") != std::string::npos;
}

AeAnimationTimeLine* AeAnimationTimeLine::timeLineWithDictonary(const Value& dict) {
    return obelCreate<AeAnimationTimeLine>([&](AeAnimationTimeLine* t) { return t->initWithDictonary(dict); });
}

bool AeAnimationTimeLine::initWithDictonary(const Value& dict) {
    if (!NSObject::init()) return false;
    loadData(dict);
    return true;
}

void AeAnimationTimeLine::loadData(const Value& dict) {
    fileName_ = dict["filename"].asString();
    isSound_ = aeIsSoundName(fileName_);
    isParticle_ = fileName_.ends_with(".plist");
    comment_ = dict["comment"].asString();
    index_ = dict["index"].intValue();
    parent_ = dict["parent"].intValue();
    width_ = dict["width"].intValue();
    height_ = dict["height"].intValue();
    // For a sound only the name, comment and times matter when playing, so its keyframe lists stay
    // empty.
    if (!isSound_) {
        readList(dict, "position", listPosition_);
        readList(dict, "anchor_pt", listAnchor_);
        readList(dict, "opacity", listOpacity_);
        readList(dict, "scale", listScale_);
        readList(dict, "camerax", listCameraX_);
        readList(dict, "rotate", listCameraY_);
        readList(dict, "cameraz", listCameraZ_);
        readList(dict, "skew", listSkew_);
    }
    inPoint_ = AeAnimationItem::finite(dict["inpoint"]);
    outPoint_ = AeAnimationItem::finite(dict["outpoint"]);
    if (isComposition() && listOpacity_.size() >= 2) {
        // Breakpoints are the gaps between opacity keyframes, not times from the start: durations
        // 0, 1.5 and 2 give 1.5 and 2. The first record has no gap before it and is left out.
        for (std::size_t i = 1; i < listOpacity_.size(); ++i) listBreakpoints_.push_back(listOpacity_[i].duration());
    }
}

std::string AeAnimationTimeLine::getNoPrefixFilename() const {
    const std::size_t bar = fileName_.find('|');
    // "spark|fire.plist" gives "fire.plist"; a name without a bar gives an empty string.
    return bar == std::string::npos ? std::string() : fileName_.substr(bar + 1);
}

void AeAnimationTimeLine::initSprite(CCNode* node) const {
    if (!node) return;
    // Without position keyframes the node is moved to the origin, whereas the anchor, scale,
    // opacity and rotation below keep the node's own values when their lists are empty.
    node->setPosition(listPosition_.empty() ? CGPointZero : listPosition_[0].startPos());
    if (isParticle_) {
        if (auto* p = dynamic_cast<CCParticleSystem*>(node)) {
            // The 0.001 limit must match the one in action: a node held back here is brought in by
            // the in-point sequence built there.
            if (inPoint_ > 0.001f) p->stopSystem();
            else p->resetSystem();
        }
    } else {
        node->setVisible(inPoint_ <= 0.001f);
    }
    if (!listAnchor_.empty()) node->setAnchorPoint(ccp(listAnchor_[0].anchorX(), listAnchor_[0].anchorY()));
    if (!listScale_.empty()) {
        node->setScaleX(listScale_[0].scaleX());
        node->setScaleY(listScale_[0].scaleY());
    }
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(node); rgba && !listOpacity_.empty())
        rgba->setOpacity(listOpacity_[0].byteOpacity());
    if (!listCameraY_.empty()) node->setRotation(static_cast<float>(listCameraY_[0].value()));
}

CCAction* AeAnimationTimeLine::action(float endTime, CCNode* node) const {
    std::vector<CCFiniteTimeAction*> kinds;
    std::vector<CCFiniteTimeAction*> steps;

    // Position: record 0 is where the node already stands.
    steps.clear();
    for (std::size_t i = 0; i < listPosition_.size(); ++i) {
        if (i == 0) {
            // The instant step stands in for record 0, whose duration is not used. It also keeps
            // the sequence from being empty when there is a single record.
            steps.push_back(CCActionInstant::action<CCActionInstant>());
            continue;
        }
        const AeAnimationPositionItem& p = listPosition_[i - 1];
        const AeAnimationPositionItem& r = listPosition_[i];
        // When both control points lie on their keyframes the path is a straight line, so a plain
        // move does.
        if (near(r.startPos(), r.cPos1()) && near(p.startPos(), p.cPos2())) {
            steps.push_back(CCMoveTo::actionWithDuration(r.duration(), r.startPos()));
        } else {
            // The curve leaves the previous keyframe by its second control point and reaches this
            // one by its first.
            ccBezierConfig c;
            c.endPosition = r.startPos();
            c.controlPoint_1 = p.cPos2();
            c.controlPoint_2 = r.cPos1();
            steps.push_back(CCBezierTo::actionWithDuration(r.duration(), c));
        }
    }
    addKind(kinds, steps, comment_, "[position.loop]");

    // In-point and out-point.
    if (inPoint_ > 0.001f && inPoint_ < endTime) {
        kinds.push_back(CCSequence::actions(isParticle_ ? emitter(false) : CCHide::action(),
                                            CCDelayTime::actionWithDuration(inPoint_),
                                            isParticle_ ? emitter(true) : CCShow::action()));
    }
    // With out-point 2 and end 3 the node goes after two seconds; a negative out-point hides it at
    // once. At or beyond the end no step is needed.
    if (outPoint_ < endTime) {
        kinds.push_back(CCSequence::actions(CCDelayTime::actionWithDuration(std::max(outPoint_, 0.f)),
                                            isParticle_ ? emitter(false) : CCHide::action()));
    }

    // Anchor: each record waits its duration, then sets the anchor at once.
    steps.clear();
    for (const AeAnimationAnchorItem& a : listAnchor_) {
        const CGPoint anchor = ccp(a.anchorX(), a.anchorY());
        steps.push_back(CCDelayTime::actionWithDuration(a.duration()));
        steps.push_back(CCCallBlockN::actionWithBlock([anchor](CCNode* n) { n->setAnchorPoint(anchor); }));
    }
    addKind(kinds, steps, comment_, "[anchor.loop]");

    steps.clear();
    // Record 0 is a target as well: durations 0 and 0.5 set the first scale at once, then change
    // to the second over half a second.
    for (const AeAnimationScaleItem& s : listScale_)
        steps.push_back(CCScaleTo::actionWithDuration(s.duration(), s.scaleX(), s.scaleY()));
    addKind(kinds, steps, comment_, "[scale.loop]");

    steps.clear();
    // initSprite does not set the skew, so the first record is reached from the node's current
    // skew over its own duration.
    for (const AeAnimationSkewItem& s : listSkew_)
        steps.push_back(CCSkewTo::actionWithDuration(s.duration(), s.skewX(), s.skewY()));
    addKind(kinds, steps, comment_, "[skew.loop]");

    steps.clear();
    // Fades are made only for nodes that carry an opacity; a null node also fails this test.
    if (dynamic_cast<CCRGBAProtocol*>(node)) {
        for (const AeAnimationOpacityItem& o : listOpacity_)
            steps.push_back(CCFadeTo::actionWithDuration(o.duration(), o.byteOpacity()));
    }
    addKind(kinds, steps, comment_, "[opacity.loop]");

    // Rotation: to record 0's angle, then by the differences (in 64 bits: any two ints differ in range).
    steps.clear();
    for (std::size_t i = 0; i < listCameraY_.size(); ++i) {
        const AeAnimationCameraYItem& r = listCameraY_[i];
        if (i == 0) {
            steps.push_back(CCRotateTo::actionWithDuration(r.duration(), static_cast<float>(r.value())));
        } else {
            // Turning by the difference keeps the direction and full turns of the file: 0 then 720
            // turns twice, and 350 then 10 goes back by 340, where a turn to an angle would take
            // the short way.
            const int64_t delta = static_cast<int64_t>(r.value()) - listCameraY_[i - 1].value();
            steps.push_back(CCRotateBy::actionWithDuration(r.duration(), static_cast<float>(delta)));
        }
    }
    addKind(kinds, steps, comment_, "[rotate.loop]");

    // Camera orbit about Z: from the previous angle by the difference (from 0 for record 0).
    steps.clear();
    for (std::size_t i = 0; i < listCameraZ_.size(); ++i) {
        // Angles 90 then 60 give an orbit starting at 90 and moving by -30.
        const int64_t from = i == 0 ? 0 : listCameraZ_[i - 1].value();
        const int64_t delta = listCameraZ_[i].value() - from;
        steps.push_back(CCOrbitCamera::actionWithDuration(listCameraZ_[i].duration(), 1, 0, static_cast<float>(from),
                                                          static_cast<float>(delta), 0, 0));
    }
    addKind(kinds, steps, comment_, "[cameraz.loop]");

    // The properties run in parallel, so the whole lasts as long as its longest sequence, and the
    // forever loop below starts its next round after that. With no steps at all the answer is
    // null, which runTracks checks.
    CCFiniteTimeAction* all = composite<CCSpawn>(kinds);
    if (!all) return nullptr;
    if (comment_ == "[all.loop]") return CCRepeatForever::actionWithAction(all);
    return all;
}

CCAction* AeAnimationTimeLine::playSoundAction(float endTime) const {
    // The block holds its own copy of the name, so it does not depend on the track still existing
    // when the sound is due.
    const std::string file = fileName_;
    const float in = std::max(inPoint_, 0.f);
    // The last delay fills the cycle up to the end time, so that repeats stay in step with the
    // animation: in-point 0.5 and end 2 give 0.5 and 1.5 seconds. If the in-point is past the end,
    // the sound still plays and the cycle lasts as long as the in-point.
    CCFiniteTimeAction* cycle = CCSequence::actions(
        CCDelayTime::actionWithDuration(in),
        CCCallBlock::actionWithBlock([file] { SoundManager::soundSink()->playEffect(file); }),
        CCDelayTime::actionWithDuration(std::max(endTime - in, 0.f)));
    // A cycle too short to see would play the effect thousands of times in one frame.
    if (comment_ == "[sound.loop]" && endTime >= 1.f / 60)
        return CCRepeat::actionWithAction(cycle, kLoopTimes);
    return cycle;
}
