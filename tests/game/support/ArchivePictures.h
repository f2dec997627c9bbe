// Whether a node shows a picture of "image.ar" as the game's archive sprites show it: the same texture and
// the same rectangle of it. Pictures a screen draws together share one sheet's texture, so the texture alone
// does not tell them apart.
//
//   EXPECT_TRUE(archivepictures::shows(item->normalImage(), "wjs1_kuang.png"));
#pragma once

#include <string>

#include "ui/CheatSprite.h"
#include "math/CGGeometry.h"
#include "nodes/CCNode.h"
#include "sprites/CCSprite.h"

namespace archivepictures {

inline bool shows(const CCNode* node, const std::string& file) {
    auto* s = dynamic_cast<const CCSprite*>(node);
    CheatSprite* expected = CheatSprite::spriteWithFile(file);
    return s && s->texture() && expected && expected->texture() == s->texture() &&
           CGRectEqualToRect(expected->textureRect(), s->textureRect());
}

}  // namespace archivepictures
