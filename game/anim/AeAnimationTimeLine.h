// One track (layer) of a keyframe animation file and the engine actions it turns into.
//
//   AeAnimationTimeLine* t = AeAnimationTimeLine::timeLineWithDictonary(trackObject);
//   t->initSprite(node);                         // the node's state at time 0
//   node->runAction(t->action(endTime, node));   // every kind of keyframe at once
//   layer->runAction(t->playSoundAction(endTime));   // sound tracks only
//
// Kinds by "filename": "[empty]" is the composition (its opacity keyframe durations after the first are
// the breakpoints), a name containing ".mp3" or ".aac" a sound, one ending with ".plist" a particle
// emitter named after the first "|", ".fnt" and "#…" names holders, anything else an image.
//
// The file is outside data: a keyframe key whose value is not an array reads as an empty list, elements
// that are not objects are skipped, and a list keeps at most kMaxKeyframes records. A kind without records
// leaves that property of the node as it is. Long lists become balanced trees of sequences, so playing
// never recurses as deep as the list is long.
#pragma once

#include <string>
#include <vector>

#include "anim/AeAnimationItem.h"
#include "support/NSObject.h"
#include "support/Value.h"

class CCAction;
class CCNode;

class AeAnimationTimeLine : public NSObject {
public:
    static constexpr std::size_t kMaxKeyframes = 4096;
    static constexpr int kLoopTimes = 10000;

    static AeAnimationTimeLine* timeLineWithDictonary(const Value& dict);
    // Empty lists and zero numbers, then `loadData`.
    bool initWithDictonary(const Value& dict);
    void loadData(const Value& dict);

    // The node's state at time 0 from record 0 of each list that has one.
    void initSprite(CCNode* node) const;
    // The whole track's action for the node, or nil when no kind has anything to do. A finite action
    // unless the comment is "[all.loop]".
    CCAction* action(float endTime, CCNode* node) const;
    // Sound tracks: wait the in-point, play the effect, wait the rest; "[sound.loop]" repeats the cycle.
    CCAction* playSoundAction(float endTime) const;

    // `fileName` after its first "|" ("" when it has none).
    std::string getNoPrefixFilename() const;

    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }
    float inPoint() const { return inPoint_; }
    float outPoint() const { return outPoint_; }
    const std::string& comment() const { return comment_; }
    bool isSound() const { return isSound_; }
    bool isParticle() const { return isParticle_; }
    int index() const { return index_; }
    int parent() const { return parent_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isComposition() const { return fileName_ == "[empty]"; }

    const std::vector<AeAnimationPositionItem>& listPosition() const { return listPosition_; }
    const std::vector<AeAnimationAnchorItem>& listAnchor() const { return listAnchor_; }
    const std::vector<AeAnimationOpacityItem>& listOpacity() const { return listOpacity_; }
    const std::vector<AeAnimationScaleItem>& listScale() const { return listScale_; }
    const std::vector<AeAnimationCameraXItem>& listCameraX() const { return listCameraX_; }
    const std::vector<AeAnimationCameraYItem>& listCameraY() const { return listCameraY_; }
    const std::vector<AeAnimationCameraZItem>& listCameraZ() const { return listCameraZ_; }
    const std::vector<float>& listBreakpoints() const { return listBreakpoints_; }
    const std::vector<AeAnimationSkewItem>& listSkew() const { return listSkew_; }

private:
    std::string fileName_;
    float inPoint_ = 0, outPoint_ = 0;
    std::string comment_;
    bool isSound_ = false;
    int index_ = 0, parent_ = 0;
    int width_ = 0, height_ = 0;
    bool isParticle_ = false;
    std::vector<AeAnimationPositionItem> listPosition_;
    std::vector<AeAnimationAnchorItem> listAnchor_;
    std::vector<AeAnimationOpacityItem> listOpacity_;
    std::vector<AeAnimationScaleItem> listScale_;
    std::vector<AeAnimationCameraXItem> listCameraX_;
    std::vector<AeAnimationCameraYItem> listCameraY_;  // the rotation keyframes ("rotate")
    std::vector<AeAnimationCameraZItem> listCameraZ_;
    std::vector<float> listBreakpoints_;
    std::vector<AeAnimationSkewItem> listSkew_;
};

// Whether a name is of a sound file: it contains ".mp3" or ".aac" anywhere.
bool aeIsSoundName(const std::string& name);
