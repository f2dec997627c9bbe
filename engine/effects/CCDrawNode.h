// CCDrawNode: vector shapes (round dots, segments with round caps, filled polygons with an optional
// border) collected as coloured triangles in one growing vertex buffer and drawn with one draw call.
// Each vertex's texture coordinate is its place inside the shape's unit circle; the shader keeps the
// colour where that coordinate's length is at most 1, which rounds dots and caps.
//
//   CCDrawNode* d = CCNode::node<CCDrawNode>();
//   d->drawDot(ccp(50, 50), 10, ccc4f(1, 0, 0, 1));
//   d->drawSegment(ccp(0, 0), ccp(100, 0), 2, ccc4f(0, 1, 0, 1));
//   CGPoint square[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
//   d->drawPolyWithVerts(square, 4, ccc4f(0, 0, 1, 1), 1, ccc4f(1, 1, 1, 1));
//   d->clear();   // the shapes stay until cleared
#pragma once

#include <cstdint>

#include "nodes/CCNode.h"

class CCDrawNode : public CCNode {
public:
    CCDrawNode();
    ~CCDrawNode() override;

    bool init() override;
    // Makes room for `count` more vertices: the capacity grows by the larger of itself and `count`.
    // False when the vertices cannot be had (the shape is then not added).
    bool ensureCapacity(unsigned int count);
    void render();
    void draw() override;

    void drawDot(const CGPoint& position, float radius, const ccColor4F& color);
    // A segment whose two ends coincide has no direction: it is drawn as a dot of the same radius.
    void drawSegment(const CGPoint& from, const CGPoint& to, float radius, const ccColor4F& color);
    // At least two vertices; fewer draw nothing.
    void drawPolyWithVerts(const CGPoint* verts, unsigned int count, const ccColor4F& fillColor, float borderWidth,
                           const ccColor4F& borderColor);
    void clear();

    ccBlendFunc blendFunc() const { return _blendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // The vertices in use, for tests.
    const ccV2F_C4B_T2F* buffer() const { return _buffer; }
    unsigned int bufferCount() const { return static_cast<unsigned int>(_bufferCount); }
    unsigned int bufferCapacity() const { return _bufferCapacity; }

private:
    unsigned int _vao = 0;
    unsigned int _vbo = 0;
    unsigned int _bufferCapacity = 0;
    int _bufferCount = 0;
    ccV2F_C4B_T2F* _buffer = nullptr;  // malloc'd
    ccBlendFunc _blendFunc;
    bool _dirty = false;
};
