// Pictures of the menu screens that are sprite frames when a sheet holding them is loaded ("spack1" on the
// way to the street and with the map's status bar) and otherwise come from "image.ar", where the content
// ships each of them as a member of the same name. A menu reached before any sheet was loaded, or after
// unused frames were purged on leaving the street, still finds every picture.
//
//   CCSprite* dot = menuSprite("d2-w.png");             // the cached frame, else the archive member
//   sprite->setDisplayFrame(menuSpriteFrame("cm1-l.png"));
#pragma once

#include <string>

class CCSprite;
class CCSpriteFrame;

// The frame of that name in the sprite-frame cache; else a frame showing the whole archive texture of the
// "image.ar" member of that name (its "-hd" twin at a content scale of 2); nil when neither exists. The
// archive frame is not put into the cache, so a sheet loaded later is not shadowed.
CCSpriteFrame* menuSpriteFrame(const std::string& name);

// A sprite showing menuSpriteFrame(name); a sprite without texture and of zero size when there is none, so
// a missing picture never stops a screen from being built.
CCSprite* menuSprite(const std::string& name);
