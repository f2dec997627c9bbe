// The keyframe animation player: reads an animation file (a JSON array of tracks), makes a node for every
// image or particle track, lets the screen fill holder tracks and make buttons, then plays every track.
//
//   Ref<AeAnimation> a = AeAnimation::animationWithJsonFile(aeAnimationPath("hktx_ru.json"));
//   screen->addChild(a->layer());
//   a->replaceSpriteWithFileName(label, "#hktx_shu");               // fill a holder
//   a->setMenuItemWithFileName(okSprite, "#ok", [](NSObject*) {...});  // a button in a holder's place
//   a->playWithAutoRemove(true);                                     // the layer leaves after endPoint
//   …
//   Ref<AeAnimation> out = AeAnimation::animationWithJsonFile(aeAnimationPath("hktx_chu.json"));
//   out->playWithAutoRemoveWithSprites(true, a->layer(), a->spritesDictionary());  // exit on the same nodes
//
// Nodes are keyed in `spritesDictionary` by the track's "index" in decimal. Lookups by file name scan from
// the last track, so the later of two tracks of one name is found. Images come from "image.ar" (source
// type 2, the "-hd" member on retina screens), sprite frames (1) or image files (0).
//
// Bad files: a missing, unreadable or malformed file gives a player without tracks and end time 0 (its
// layer leaves at the next frame when played with removal); a track that cannot be made is skipped; a
// node is never added below itself or below one of its own descendants.
//
// Nothing that a play starts refers back to the player, so the caller may release it right after playing.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "anim/AeAnimationTimeLine.h"
#include "menus/CCMenuItem.h"
#include "nodes/CCLayer.h"
#include "support/NSDictionary.h"
#include "support/NSObject.h"
#include "support/ccTypes.h"

class AeAnimation : public NSObject {
public:
    static constexpr std::size_t kMaxFileBytes = 4u << 20;
    static constexpr std::size_t kMaxTracks = 2048;
    enum ImageSource { kImageFile = 0, kSpriteFrame = 1, kArchiveImage = 2 };

    static AeAnimation* animationWithJsonFile(const std::string& path);
    static AeAnimation* animationWithJsonFile(const std::string& path, int initType);

    bool initWithJsonFile(const std::string& path);
    bool initWithJsonFile(const std::string& path, int initType);
    bool initWithJsonFile(const std::string& path, int initType, const std::string& preDir);
    // The same from the file's text (what the file reader hands on); used by tests and the fuzz target.
    bool initWithJsonText(std::string_view text, int initType);
    ~AeAnimation() override;

    void playWithAutoRemove(bool autoRemove);
    void playWithAutoRemoveWithSprites(bool autoRemove, CCLayer* layer, NSMutableDictionary* dict);

    CCNode* getSpriteWithFilename(const std::string& name) const;
    // The layer's position in listTimeLines, −1 when no layer has the name. A nil node empties the place.
    int replaceSpriteWithFileName(CCNode* node, const std::string& name);
    // nil (and one log line per name) when no layer has the holder's name.
    CCMenuItem* setMenuItemWithFileName(CCNode* sprite, const std::string& holderName, ccMenuItemBlock block);
    CGPoint getPositionWithFileName(const std::string& name) const;
    // Layer file names from the last track to the first; a sound's name without its folder.
    std::vector<std::string> getFileListArray() const;
    void removeAndCleanup(bool cleanup);

    CCLayer* layer() const { return layer_; }
    NSMutableDictionary* spritesDictionary() const { return dict_; }
    NSMutableDictionary* menuDictionary() const { return menuDict_; }
    float endPoint() const { return endPoint_; }
    CGSize layerSize() const { return layersize_; }
    const std::vector<float>& listBreakpoints() const { return listBreakpoints_; }
    const std::vector<Ref<AeAnimationTimeLine>>& listTimeLines() const { return listTimeLines_; }
    const std::vector<std::string>& absentFileList() const { return absentFileList_; }
    const std::string& preDirectory() const { return preDirectory_; }

private:
    bool initCommon();
    void load(std::string_view text);
    void buildNodes(int initType);
    CCNode* makeNode(AeAnimationTimeLine* track, int initType);
    // The position of the last layer track named `name`, −1 when none.
    int findTrack(const std::string& name) const;
    CCNode* nodeOf(NSMutableDictionary* dict, int index) const;
    void runTracks(NSMutableDictionary* dict, bool addNodes);
    void scheduleRemoval();

    std::vector<float> listBreakpoints_;
    std::vector<Ref<AeAnimationTimeLine>> listTimeLines_;
    float endPoint_ = 0;
    Ref<CCLayer> layer_;
    CGSize layersize_ = CGSizeZero;
    Ref<NSMutableDictionary> dict_;
    std::string preDirectory_;
    std::vector<std::string> absentFileList_;
    Ref<NSMutableDictionary> menuDict_;
    std::set<std::string> loggedHolders_;
};

// The animation file for the screen: on a window 568 points high the name loses its extension and gets
// "-iphone5.json"; otherwise it is unchanged.
std::string iphone5FileName(const std::string& name);
// The full path callers give the player: the bundle's resource folder, "/", iphone5FileName(name).
std::string aeAnimationPath(const std::string& name);
// The full path of an animation kept in one file for every screen (no tall-screen twin): the bundle's
// resource folder, "/", the name as given.
std::string aeSingleAnimationPath(const std::string& name);
// The dictionary key of a track index ("%d").
std::string aeIndexKey(int index);
