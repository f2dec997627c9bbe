/*
 * Checks that a batched physics sprite has its quad written again on every visit, while a plain
 * sprite's quad is left alone until the sprite changes. Both share one batch, their quads are
 * overwritten directly in the atlas, and a second visit shows which one comes back.
 */
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "render/CCTextureAtlas.h"
#include "sprites/CCPhysicsSprite.h"
#include "sprites/CCSpriteBatchNode.h"

using namespace spritetest;

TEST(PhysicsSprite, RewritesItsBatchedQuadOnEveryDraw) {
    auto gl = headlessGL();
    ASSERT_TRUE(gl);
    ScaleGuard scale(1);
    loadOrtho(64, 64);
    CCTexture2D* tex = makeTexture(8, 8);
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(tex, 4);
    CCPhysicsSprite* physics = CCSprite::spriteWithTexture<CCPhysicsSprite>(tex);
    CCSprite* plain = CCSprite::spriteWithTexture(tex);
    ASSERT_NE(physics, nullptr);
    batch->addChild(physics);
    batch->addChild(plain);
    physics->setPosition(ccp(20, 20));
    plain->setPosition(ccp(40, 40));
    batch->visit();
    // Staying dirty after a visit is what gets the quad written again at the next.
    EXPECT_TRUE(physics->dirty());
    EXPECT_FALSE(plain->dirty());  // written once, clean until it changes

    // Scribble over both quads: the next draw restores only the physics sprite's.
    ccV3F_C4B_T2F_Quad junk{};
    batch->textureAtlas()->updateQuad(&junk, physics->atlasIndex());
    batch->textureAtlas()->updateQuad(&junk, plain->atlasIndex());
    batch->visit();
    // The 8-wide sprite centred at 20 has its left edge at 20 - 4 = 16. The plain one would be at
    // 36 but keeps the junk's 0.
    EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[physics->atlasIndex()].bl.vertices.x, 16);
    EXPECT_FLOAT_EQ(batch->textureAtlas()->quads()[plain->atlasIndex()].bl.vertices.x, 0);

    EXPECT_FALSE(physics->ignoreBodyRotation());
    physics->setIgnoreBodyRotation(true);
    EXPECT_TRUE(physics->ignoreBodyRotation());
}
