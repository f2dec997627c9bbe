/*
 * Builds a grid of balls under one node and renders it after some simulated time. The list of
 * titles drives the layout: its length sets the width, and the text of a title decides which call,
 * if any, is made on the balls of that column. Drawing enters the node, steps the director's
 * scheduler by hand and then visits the node, so effects are caught part way through their
 * animation.
 */
#include "play/BallGallery.h"

#include "director/CCDirector.h"
#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "nodes/CCNode.h"
#include "platform/GL.h"
#include "play/Ball.h"
#include "support/CCScheduler.h"

namespace BallGallery {
namespace {
const int kEffectCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23, 24, 48, 50, 51, 52, 53, 54};
}

std::vector<std::string> columns() {
    std::vector<std::string> c = {"roll 0", "roll 45", "roll 90"};
    for (int code : kEffectCodes) c.push_back("fx " + std::to_string(code));
    for (const char* extra : {"ice", "light", "back", "help", "scc"}) c.push_back(extra);
    return c;
}

// Three rolls, 28 effect codes and five extras make 36 columns, so the size is 1152 by 224 points.
CGSize gallerySize() {
    return CGSizeMake(kCell * static_cast<float>(columns().size()), kCell * 7);
}

CCNode* galleryNode() {
    CCNode* root = CCNode::node();
    const std::vector<std::string> titles = columns();
    const CGSize size = gallerySize();
    for (int color = 1; color <= 7; ++color) {
        for (std::size_t col = 0; col < titles.size(); ++col) {
            // Points count up from the bottom, so colour 1 lands in the top row, its first centre
            // at (16, 224 − 16 = 208).
            const CGPoint centre = CGPointMake(kCell * (static_cast<float>(col) + 0.5f),
                                               size.height - kCell * (static_cast<float>(color) - 0.5f));
            Ball* ball = Ball::ballWithColor(color);
            if (!ball) continue;
            if (BallShadow* shadow = BallShadow::ballShadow()) {
                shadow->setPosition(CGPointMake(centre.x + 1.5f, centre.y - 1.5f));
                // The lower z order puts the shadows beneath the balls, those of neighbouring
                // cells included.
                root->addChild(shadow, 1);
            }
            ball->setPosition(centre);
            root->addChild(ball, 5);
            const std::string& t = titles[col];
            if (t == "roll 45") ball->roll(45);
            else if (t == "roll 90") ball->roll(90);
            else if (t.rfind("fx ", 0) == 0) ball->addInBallMagicEffect(std::stoi(t.substr(3)));
            else if (t == "ice") ball->addIceSprite();
            else if (t == "light") ball->highLight();
            else if (t == "back") ball->doBackwardAnimation();
            else if (t == "help") ball->freshHelpShadow(true);
            else if (t == "scc") ball->sameColorClearSelectedEffect(true);
        }
    }
    return root;
}

void draw(float seconds) {
    const CGSize size = gallerySize();
    Ref<CCNode> gallery = galleryNode();
    // Entering comes before the stepping because a node's actions and timers stay paused until
    // then.
    gallery->onEnter();
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    // Adding a half rounds to the nearest frame: 0.55 s gives 33.
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) scheduler->update(1.0f / 60);

    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    glClearColor(0.16f, 0.20f, 0.24f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    kmMat4 ortho;
    mat4MakeOrthographic(&ortho, 0, size.width, 0, size.height, -1024, 1024);
    ccMatrixSelectMode(CC_GL_PROJECTION);
    ccMatrixLoadMatrix(&ortho);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixLoadIdentity();
    gallery->visit();
    gallery->onExit();
}

}  // namespace BallGallery
