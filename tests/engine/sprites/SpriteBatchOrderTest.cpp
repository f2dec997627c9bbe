// The sprite batch node's order of quads: ties of z order and arrival, a reorder to the z a child already
// has, and the index operations used when a sprite tree is inserted at a place rather than appended.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SpriteTestSupport.h"
#include "render/CCTextureAtlas.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteBatchNode.h"

using namespace spritetest;

namespace {

class BatchOrder : public ::testing::Test {
protected:
    void SetUp() override {
        gl = headlessGL();
        ASSERT_TRUE(gl);
        tex = makeTexture(64, 64);
    }
    // A sprite whose quad is told apart by its position.
    CCSprite* sprite(const char* name, float x) {
        CCSprite* s = CCSprite::spriteWithTexture(tex, CGRectMake(0, 0, 4, 4));
        s->setPosition(ccp(x, 0));
        names.emplace_back(s, name);
        return s;
    }
    std::string nameOf(NSObject* o) const {
        for (const auto& [s, n] : names)
            if (s == o) return n;
        return "?";
    }
    // The names of the batch's descendants in atlas order, after checking that each one's atlas index and
    // quad agree with its place.
    std::string atlasOrder(CCSpriteBatchNode* b) {
        std::string out;
        CCArray* d = b->descendants();
        EXPECT_EQ(d->count(), b->textureAtlas()->totalQuads());
        for (uint32_t i = 0; i < d->count(); ++i) {
            auto* s = static_cast<CCSprite*>(d->objectAtIndex(i));
            EXPECT_EQ(s->atlasIndex(), i) << nameOf(s);
            const ccV3F_C4B_T2F_Quad q = s->quad();
            EXPECT_EQ(std::memcmp(&b->textureAtlas()->quads()[i], &q, sizeof q), 0) << nameOf(s);
            out += (out.empty() ? "" : " ") + nameOf(s);
        }
        return out;
    }

    std::unique_ptr<platform::GLContext> gl;
    CCTexture2D* tex = nullptr;
    std::vector<std::pair<NSObject*, std::string>> names;
};

}  // namespace

// A child reordered to the z order it already has keeps its place among equal siblings, in the batch node
// and under a batched sprite; only a real change of z order moves it (and then after equal siblings).
TEST_F(BatchOrder, ReorderingToItsOwnZKeepsThePlace) {
    CCSpriteBatchNode* b = CCSpriteBatchNode::batchNodeWithTexture(tex);
    CCSprite* a = sprite("a", 1);
    CCSprite* c = sprite("c", 2);
    CCSprite* d = sprite("d", 3);
    CCSprite* x = sprite("x", 4);
    CCSprite* y = sprite("y", 5);
    b->addChild(a, 0);
    b->addChild(c, 0);
    b->addChild(d, 0);
    a->addChild(x, 1);
    a->addChild(y, 1);
    b->visit();
    ASSERT_EQ(atlasOrder(b), "a x y c d");

    b->reorderChild(a, 0);
    a->setZOrder(0);      // through the property: the parent's reorder
    a->reorderChild(x, 1);
    x->setZOrder(1);
    b->visit();
    EXPECT_EQ(atlasOrder(b), "a x y c d");
    EXPECT_EQ(b->children()->objectAtIndex(0), a);
    EXPECT_EQ(a->children()->objectAtIndex(0), x);

    // A real change, then back to the same z: each goes after its equals.
    b->reorderChild(a, 1);
    b->visit();
    EXPECT_EQ(atlasOrder(b), "c d a x y");
    b->reorderChild(a, 0);
    a->reorderChild(x, 2);
    a->reorderChild(x, 1);
    b->visit();
    EXPECT_EQ(atlasOrder(b), "c d a y x");
}

// Siblings of equal z whose arrival was reset by a drawing keep their order when a later sibling of the same
// z arrives, and the sprite goes before its children of z 0 (z ≥ 0 draws after the parent).
TEST_F(BatchOrder, ALaterChildOfZeroGoesAfterItsEqualsAndAfterTheParent) {
    CCSpriteBatchNode* b = CCSpriteBatchNode::batchNodeWithTexture(tex);
    CCSprite* p = sprite("p", 1);
    CCSprite* q = sprite("q", 2);
    CCSprite* z1 = sprite("z1", 3);
    CCSprite* z2 = sprite("z2", 4);
    CCSprite* m = sprite("m", 5);
    b->addChild(p, 0);
    b->addChild(q, 0);
    p->addChild(z1, 0);
    b->visit();
    ASSERT_EQ(atlasOrder(b), "p z1 q");
    EXPECT_EQ(p->orderOfArrival(), 0u);
    EXPECT_EQ(q->orderOfArrival(), 0u);

    CCSprite* r = sprite("r", 6);
    b->addChild(r, 0);
    p->addChild(z2, 0);
    p->addChild(m, -1);
    b->visit();
    EXPECT_EQ(atlasOrder(b), "m p z1 z2 q r");
    b->visit();  // nothing changed: nothing moves
    EXPECT_EQ(atlasOrder(b), "m p z1 z2 q r");
}

// Sprites that take over quads already in the atlas (the tile map's road) join the descendants before the
// first one whose atlas index is at least theirs: a later sprite of an equal index goes before the earlier.
TEST_F(BatchOrder, ASpriteWithoutQuadGoesBeforeTheFirstOfAnEqualOrHigherIndex) {
    CCSpriteBatchNode* b = CCSpriteBatchNode::batchNodeWithTexture(tex);
    struct Add {
        const char* name;
        unsigned int z;
    };
    for (const Add& a : {Add{"a5", 5}, Add{"b2", 2}, Add{"c5", 5}, Add{"d9", 9}, Add{"e0", 0}}) {
        CCSprite* s = sprite(a.name, 0);
        EXPECT_EQ(b->addSpriteWithoutQuad(s, a.z, static_cast<int>(a.z)), b);
        EXPECT_EQ(s->atlasIndex(), a.z);
    }
    std::string order;
    CCArray* d = b->descendants();
    for (uint32_t i = 0; i < d->count(); ++i) order += (order.empty() ? "" : " ") + nameOf(d->objectAtIndex(i));
    EXPECT_EQ(order, "e0 b2 c5 a5 d9");
    EXPECT_EQ(b->textureAtlas()->totalQuads(), 0u) << "no quad of their own";
    EXPECT_EQ(b->children()->count(), 5u);
}

// The index operations, each against a tree whose drawing order is n p z q r:
// p has children n (z −1), z (z 0) and q (z 2); r follows p in the batch.
TEST_F(BatchOrder, IndexOperationsFollowTheDrawingOrder) {
    CCSpriteBatchNode* b = CCSpriteBatchNode::batchNodeWithTexture(tex);
    CCSprite* p = sprite("p", 1);
    CCSprite* n = sprite("n", 2);
    CCSprite* z = sprite("z", 3);
    CCSprite* q = sprite("q", 4);
    CCSprite* r = sprite("r", 5);
    p->addChild(n, -1);
    p->addChild(z, 0);
    p->addChild(q, 2);
    b->addChild(p, 0);
    b->addChild(r, 0);
    b->visit();
    ASSERT_EQ(atlasOrder(b), "n p z q r");

    EXPECT_EQ(b->highestAtlasIndexInChild(p), 3u);  // its last child, q
    EXPECT_EQ(b->lowestAtlasIndexInChild(p), 0u);   // its first child, n
    EXPECT_EQ(b->highestAtlasIndexInChild(r), 4u);
    EXPECT_EQ(b->lowestAtlasIndexInChild(z), 2u);

    struct Case {
        const char* what;
        CCSprite* sprite;
        int z;
        unsigned int index;
    };
    const Case cases[] = {
        {"first child of the batch", p, 0, 0},
        {"after a sibling in the batch: past its whole tree", r, 0, 4},
        {"first child, negative z: the parent's place", n, -1, 1},
        {"first child, z 0: after the parent", n, 0, 2},
        {"after a negative sibling, z 0: after the parent", z, 0, 2},
        {"after a sibling of z 0, z 2: after that sibling", q, 2, 3},
        {"after a sibling of z 0, z 0: after that sibling", q, 0, 3},
        {"after a sibling of z 0, negative z: after the parent", q, -1, 2},
        {"after a negative sibling, negative z: after that sibling", z, -3, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(b->atlasIndexForChild(c.sprite, c.z), c.index) << c.what;

    // A tree inserted at a place: its children follow by the same rule, later sprites move up.
    CCSprite* t = sprite("t", 6);
    CCSprite* u = sprite("u", 7);
    CCSprite* v = sprite("v", 8);
    t->addChild(u, -1);
    t->addChild(v, 1);
    b->insertChild(t, 4);
    EXPECT_EQ(t->batchNode(), b);
    EXPECT_EQ(v->batchNode(), b);
    EXPECT_EQ(atlasOrder(b), "n p z q u t v r");

    // Renumbering from a sprite down its tree, in drawing order; answers the next free index.
    EXPECT_EQ(b->rebuildIndexInOrder(p, 10), 14u);
    EXPECT_EQ(n->atlasIndex(), 10u);
    EXPECT_EQ(p->atlasIndex(), 11u);
    EXPECT_EQ(z->atlasIndex(), 12u);
    EXPECT_EQ(q->atlasIndex(), 13u);
    EXPECT_EQ(b->rebuildIndexInOrder(r, 0), 1u);
    EXPECT_EQ(r->atlasIndex(), 0u);
}
