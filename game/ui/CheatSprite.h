// The game's sprite for single images: its file constructor reads the picture from "image.ar" (the
// "-hd" member at a content scale of exactly 2), never from the bundle folder.
//
//   CheatSprite* s = CheatSprite::spriteWithFile("bj.jpg");   // zero size when the member is missing
//
// Its initialisers are the plain sprite's (`initWithFile` reads the bundle); the game uses the constructor.
#pragma once

#include <string>

#include "sprites/CCSprite.h"

class CCSpriteFrame;

class CheatSprite : public CCSprite {
public:
    // An autoreleased CheatSprite showing hdFileName(file) of "image.ar".
    static CheatSprite* spriteWithFile(const std::string& file);
    // A frame showing the whole of that picture (for frame animations of single images); nil when the
    // member is missing. A picture packed into a shared sheet gives that sheet's frame (from the frame cache,
    // as the sprites of spriteWithFile show it); any other frame is not put into the frame cache.
    static CCSpriteFrame* frameWithFile(const std::string& file);
};
