/*
 * Turns two edge curves into one triangle strip and draws it with direct GL calls.
 * initWithPathData walks both edges one segment at a time: sampleSegment spaces points along each
 * curve, creatVertices pairs the two sample lists into quads, and addOneVertex appends them to the
 * flat arrays that draw hands to GL as they are. setLocked and setStripeTexture replace only the
 * sprite whose texture draw binds, so a kept strip changes its look without being sampled again.
 * The list of strips shared between maps is emptied by a hook when the engine ends.
 */
#include "map/BigMapLayer_path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actions/CCActionCatmullRom.h"
#include "ui/CheatSprite.h"
#include "director/CCDirector.h"
#include "platform/GL.h"
#include "platform/SystemLog.h"
#include "play/Bezier.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/ccGLStateCache.h"
#include "render/ccQuadBatch.h"
#include "sprites/CCSprite.h"
#include "support/CCArray.h"
#include "support/ccGlobals.h"

namespace {

// Never destroyed at exit: the engine's end lets the strips go while their GL context still exists.
Ref<CCArray>& sharedPathList() {
    static auto* list = new Ref<CCArray>();
    return *list;
}

}  // namespace

BigMapLayer_path::BigMapLayer_path() = default;
BigMapLayer_path::~BigMapLayer_path() = default;

std::string BigMapLayer_path::textureFileFor(int index, bool locked) {
    // All locked strips share picture 0, so the open ones are numbered from 1: index 0 gives
    // bigmap_path1.png and index 2 gives bigmap_path3.png.
    if (locked) return "bigmap_path0.png";
    char name[40];
    std::snprintf(name, sizeof name, "bigmap_path%d.png", index + 1);
    return name;
}

CCTexture2D* BigMapLayer_path::texture() const { return _stripes ? _stripes->texture() : nullptr; }

void BigMapLayer_path::setLocked(bool locked) {
    locked_ = locked;
    textureFile_ = textureFileFor(index_, locked);
    _stripes = CheatSprite::spriteWithFile(textureFile_);
    // applyTexParameters uses the texture unchecked, so a missing picture has to leave here;
    // draw() makes the same test and skips the strip.
    if (!texture()) {
        platform::systemLogf("The map path picture %s is missing: its strip is not drawn", textureFile_.c_str());
        return;
    }
    applyTexParameters();
}

void BigMapLayer_path::setStripeTexture(CCTexture2D* t) {
    _stripes = t ? CCSprite::spriteWithTexture(t) : nullptr;
    if (texture()) applyTexParameters();
}

void BigMapLayer_path::applyTexParameters() {
    CCTexture2D* t = texture();
    t->setAntiAliasTexParameters();
    // Linear filtering, repeating on both axes.
    const ccTexParams params = {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    // Set last, so that the repeat mode wins over whatever wrapping the call before it chose.
    t->setTexParameters(params);
}

bool BigMapLayer_path::initWithPathData(int index, CCPointArray* path1, CCPointArray* path2, bool locked) {
    if (!CCLayer::init()) return false;
    // Stored before setLocked, which derives the picture's name from it.
    index_ = index;
    setLocked(locked);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));

    nBezierVertices_ = 0;
    bezierVertices_.clear();
    texCoords_.clear();
    bezierVertices_.reserve(2 * kInitialVertexCapacity);
    texCoords_.reserve(2 * kInitialVertexCapacity);
    if (!path1 || !path2) return true;

    std::vector<CGPoint> samples1, samples2;
    samples1.reserve(kSampleCapacity);
    samples2.reserve(kSampleCapacity);
    // Edge 1 alone decides how many segments there are. With 8 points the loop runs for m = 1
    // (points 1 to 4) and m = 4 (points 4 to 7), neighbours sharing point 4; points left over at
    // the end that do not fill a segment are ignored.
    const long n = path1->count();
    // Segment starts 1, 4, 7 … while the segment's end point is an index of edge 1.
    for (long m = 1; m + 3 <= n - 1; m += 3) {
        // Cleared rather than made anew, so the capacity reserved above serves each segment.
        // Without the clearing, a segment would draw the earlier ones again.
        samples1.clear();
        samples2.clear();
        sampleSegment(path1, m, samples1);
        sampleSegment(path2, m, samples2);
        creatVertices(samples1, samples2, 0, 0);
    }
    return true;
}

void BigMapLayer_path::sampleSegment(CCPointArray* edge, long m, std::vector<CGPoint>& out) {
    if (!edge || edge->count() == 0) return;
    const CGPoint p0 = edge->getControlPointAtIndex(m), p1 = edge->getControlPointAtIndex(m + 1),
                  p2 = edge->getControlPointAtIndex(m + 2), p3 = edge->getControlPointAtIndex(m + 3);
    const double length = bezierArcLength(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, 1.0f);
    // Checked before the cast: a length that is not a number or absurdly long is no band to draw.
    if (!(length >= 0 && length <= kMaxSegmentLength)) return;
    // A length of 35.7 gives count 35 and samples at 1/35 to 34/35 of the curve, 34 in all.
    // Neither end of the segment is sampled, and a count of 1 would leave no sample at all.
    const int count = static_cast<int>(std::floor(length));
    if (count <= 1) return;
    for (int j = 1; j < count; ++j)
        out.push_back(bezierPointAtLength(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y,
                                          static_cast<float>(j) / static_cast<float>(count),
                                          static_cast<float>(length)));
}

void BigMapLayer_path::creatVertices(const std::vector<CGPoint>& edge1, const std::vector<CGPoint>& edge2, int total1,
                                     int total2) {
    (void)total1;
    (void)total2;
    // Without samples on both edges there is no "last sample" to close the quad on.
    if (edge1.empty() || edge2.empty()) return;
    const std::size_t c1 = edge1.size(), c2 = edge2.size();
    // Both edges are cut into the same number of quads, each with its own step, so the longer side
    // of a bend keeps pace with the shorter. With 34 and 47 samples, k is 4 and the steps are 8
    // and 11: three quads end at samples 8/11, 16/22 and 24/33, and the closing one runs on to
    // 33/46. When both lists are under 10 samples k is 0, the divisions are skipped and one quad
    // spans everything.
    const std::size_t k = std::max(c1, c2) / kSamplesPerQuad;
    const std::size_t s1 = k > 0 ? c1 / k : 0, s2 = k > 0 ? c2 / k : 0;
    // The corners alternate between the edges, as a triangle strip needs. A quad starts on the
    // points where the one before it ended, which gives only triangles of no area between them;
    // between two segments the same joining triangles cover the small gap left by the unsampled
    // ends.
    const auto quad = [&](std::size_t from1, std::size_t to1, std::size_t from2, std::size_t to2) {
        addOneVertex(edge1[from1], CGPointMake(kTexLow, kTexLow));
        addOneVertex(edge2[from2], CGPointMake(kTexLow, kTexHigh));
        addOneVertex(edge1[to1], CGPointMake(kTexHigh, kTexLow));
        addOneVertex(edge2[to2], CGPointMake(kTexHigh, kTexHigh));
    };
    for (std::size_t q = 1; q < k; ++q) quad((q - 1) * s1, q * s1, (q - 1) * s2, q * s2);
    const std::size_t last = k > 1 ? k - 1 : 0;
    quad(last * s1, c1 - 1, last * s2, c2 - 1);
}

// Both arrays grow by two floats for each step of the count. draw() tells GL to read that many
// vertices, so a count ahead of the arrays would read past their end.
void BigMapLayer_path::addOneVertex(CGPoint position, CGPoint texVertex) {
    bezierVertices_.push_back(position.x);
    bezierVertices_.push_back(position.y);
    texCoords_.push_back(texVertex.x);
    texCoords_.push_back(texVertex.y);
    ++nBezierVertices_;
}

std::vector<CGPoint> BigMapLayer_path::bezierVertices() const {
    std::vector<CGPoint> out;
    for (std::size_t i = 0; i + 1 < bezierVertices_.size(); i += 2)
        out.push_back(CGPointMake(bezierVertices_[i], bezierVertices_[i + 1]));
    return out;
}

std::vector<CGPoint> BigMapLayer_path::texCoords() const {
    std::vector<CGPoint> out;
    for (std::size_t i = 0; i + 1 < texCoords_.size(); i += 2) out.push_back(CGPointMake(texCoords_[i], texCoords_[i + 1]));
    return out;
}

void BigMapLayer_path::draw() {
    // Sprites batched before the strip must reach the picture before it.
    ccQuadBatchFlush();
    CCTexture2D* t = texture();
    if (nBezierVertices_ == 0 || !t) return;
    ccNodeDrawSetup(shaderProgram(), glServerState());
    ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
    ccBindTextureUnit0(t->name());
    // Refilled only when the number of vertices has changed, so a strip that stays the same
    // allocates nothing from frame to frame.
    if (colours_.size() != static_cast<std::size_t>(nBezierVertices_) * 4)
        colours_.assign(static_cast<std::size_t>(nBezierVertices_) * 4, 1.0f);
    // GL gets the vectors' own memory and reads it at glDrawArrays, so none of the three may be
    // resized between here and that call.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, bezierVertices_.data());
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords_.data());
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_TRUE, 0, colours_.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(nBezierVertices_));
    ++ccDrawCallCount;
}

CCArray* BigMapLayer_path::sharedPaths() { return sharedPathList().get(); }

void BigMapLayer_path::setSharedPaths(CCArray* paths) {
    // The hook is registered on the first call only, however often the list is replaced.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Before the textures (50) go: the strips hold theirs.
        CCDirector::registerEndHook("BigMapLayer_path", [] { purgeSharedPaths(); }, 45);
    }
    sharedPathList() = paths;
}

void BigMapLayer_path::purgeSharedPaths() { sharedPathList() = nullptr; }
