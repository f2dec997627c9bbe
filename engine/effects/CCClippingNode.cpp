#include "effects/CCClippingNode.h"

#include <mutex>

#include "math/ccMatrixStack.h"
#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/ccQuadBatch.h"

namespace {
int gStencilBits = -1;
int gLayer = -1;
std::once_flag gStencilBitsOnce;
}  // namespace

int ccClippingStencilBits() { return gStencilBits; }

void ccClippingReadStencilBits() {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    gStencilBits = bits;
}

int ccClippingLayer() { return gLayer; }

void ccNodeTreeSetProgram(CCNode* node, CCGLProgram* program) {
    if (!node) return;
    node->setShaderProgram(program);
    for (unsigned int i = 0; i < node->childrenCount(); ++i)
        ccNodeTreeSetProgram(static_cast<CCNode*>(node->children()->objectAtIndex(i)), program);
}

CCClippingNode* CCClippingNode::clippingNode() { return CCNode::node<CCClippingNode>(); }

CCClippingNode* CCClippingNode::clippingNodeWithStencil(CCNode* stencil) {
    return obelCreate<CCClippingNode>([&](CCClippingNode* c) { return c->initWithStencil(stencil); });
}

CCClippingNode::CCClippingNode() = default;
CCClippingNode::~CCClippingNode() = default;

bool CCClippingNode::init() { return initWithStencil(nullptr); }

bool CCClippingNode::initWithStencil(CCNode* stencil) {
    if (!CCNode::init()) return false;
    _stencil = stencil;
    _alphaThreshold = 1.f;
    _inverted = false;
    std::call_once(gStencilBitsOnce, ccClippingReadStencilBits);
    return true;
}

void CCClippingNode::onEnter() {
    CCNode::onEnter();
    if (_stencil) _stencil->onEnter();
}

void CCClippingNode::onEnterTransitionDidFinish() {
    CCNode::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void CCClippingNode::onExitTransitionDidStart() {
    if (_stencil) _stencil->onExitTransitionDidStart();
    CCNode::onExitTransitionDidStart();
}

void CCClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    CCNode::onExit();
}

void CCClippingNode::visit() {
    if (_visible && putOffToGathered()) return;
    // No stencil buffer: nothing can clip.
    if (gStencilBits < 1) {
        CCNode::visit();
        return;
    }
    // No (visible) stencil: nothing is inside it, everything is outside it.
    if (!_stencil || !_stencil->visible()) {
        if (_inverted) CCNode::visit();
        return;
    }
    // Every bit is held by an enclosing clipping node: draw clipped by those only.
    if (gLayer + 1 == gStencilBits) {
        CCNode::visit();
        return;
    }

    // Quads drawn before this node must not meet its stencil state, and its subtree draws inside it.
    ccQuadBatchFlush();
    ccPutOffDrawsInPlace inPlace;
    const int layer = ++gLayer;
    const GLuint maskLayer = 1u << layer;
    const GLuint maskLayerLE = maskLayer | (maskLayer - 1);

    const GLboolean stencilWasEnabled = glIsEnabled(GL_STENCIL_TEST);
    GLint writeMask = 0, func = 0, ref = 0, valueMask = 0, fail = 0, depthFail = 0, depthPass = 0, clearValue = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    glGetIntegerv(GL_STENCIL_REF, &ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &depthPass);
    // The clear value is changed below too; it is put back with the rest.
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearValue);

    glEnable(GL_STENCIL_TEST);
    glStencilMask(maskLayer);
    GLboolean depthWriteMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteMask);
    glDepthMask(GL_FALSE);

    // This node's bit, cleared over the whole target (set everywhere when inverted).
    glClearStencil(_inverted ? ~0 : 0);
    glClear(GL_STENCIL_BUFFER_BIT);

    // Every stencil fragment fails, so nothing reaches the colour buffer, and each one sets the bit
    // (clears it when inverted).
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    if (_alphaThreshold < 1.f) {
        // Fragments whose alpha is not above the threshold are discarded and leave the bit as it was.
        CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
        if (program) {
            const GLint location = glGetUniformLocation(program->program(), kCCUniformAlphaTestValue);
            program->use();  // a uniform is set on the program in use
            program->setUniformLocation(location, _alphaThreshold);
            ccNodeTreeSetProgram(_stencil.get(), program);
        }
    }

    // The stencil is placed in this node's space, as if it were a child.
    ccMatrixPush();
    transform();
    _stencil->visit();
    ccMatrixPop();
    ccQuadBatchFlush();  // the stencil's quads are drawn while they only write the bit

    glDepthMask(depthWriteMask);
    // From here on a fragment is drawn only where this bit and every enclosing node's bit are set.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(maskLayerLE), maskLayerLE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    CCNode::visit();
    ccQuadBatchFlush();  // the children's quads are drawn while the test holds

    glStencilFunc(static_cast<GLenum>(func), ref, static_cast<GLuint>(valueMask));
    glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(depthFail), static_cast<GLenum>(depthPass));
    glStencilMask(static_cast<GLuint>(writeMask));
    glClearStencil(clearValue);
    if (!stencilWasEnabled) glDisable(GL_STENCIL_TEST);
    --gLayer;
}
