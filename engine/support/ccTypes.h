// Plain value types shared by every subsystem: geometry in points (single precision), colours, vertices,
// blend functions and texture parameters. Layouts are exact (the vertex structs go straight to GL).
#pragma once

#include <cstdint>

typedef uint32_t GLenum_t;  // avoids pulling GL headers into every file

struct CGPoint {
    float x = 0, y = 0;
    constexpr CGPoint() = default;
    constexpr CGPoint(float x_, float y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const CGPoint& a, const CGPoint& b) { return a.x == b.x && a.y == b.y; }
};
struct CGSize {
    float width = 0, height = 0;
    constexpr CGSize() = default;
    constexpr CGSize(float w, float h) : width(w), height(h) {}
    friend constexpr bool operator==(const CGSize& a, const CGSize& b) { return a.width == b.width && a.height == b.height; }
};
struct CGRect {
    CGPoint origin;
    CGSize size;
    constexpr CGRect() = default;
    constexpr CGRect(CGPoint o, CGSize s) : origin(o), size(s) {}
    friend constexpr bool operator==(const CGRect& a, const CGRect& b) { return a.origin == b.origin && a.size == b.size; }
};
// [ a  b  0 ]
// [ c  d  0 ]   x' = a·x + c·y + tx,  y' = b·x + d·y + ty
// [ tx ty 1 ]
struct CGAffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    friend constexpr bool operator==(const CGAffineTransform& l, const CGAffineTransform& r) {
        return l.a == r.a && l.b == r.b && l.c == r.c && l.d == r.d && l.tx == r.tx && l.ty == r.ty;
    }
};

constexpr CGPoint CGPointZero{0, 0};
constexpr CGSize CGSizeZero{0, 0};
constexpr CGRect CGRectZero{};
constexpr CGAffineTransform CGAffineTransformIdentity{};

constexpr CGPoint CGPointMake(float x, float y) { return {x, y}; }
constexpr CGSize CGSizeMake(float w, float h) { return {w, h}; }
constexpr CGRect CGRectMake(float x, float y, float w, float h) { return {{x, y}, {w, h}}; }
constexpr CGPoint ccp(float x, float y) { return {x, y}; }

struct _ccColor3B { uint8_t r = 0, g = 0, b = 0; };
struct _ccColor4B { uint8_t r = 0, g = 0, b = 0, a = 0; };
struct _ccColor4F { float r = 0, g = 0, b = 0, a = 0; };
typedef _ccColor3B ccColor3B;
typedef _ccColor4B ccColor4B;
typedef _ccColor4F ccColor4F;
inline bool operator==(const ccColor3B& a, const ccColor3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator==(const ccColor4B& a, const ccColor4B& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
inline bool operator==(const ccColor4F& a, const ccColor4F& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

constexpr ccColor3B ccc3(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b}; }
constexpr ccColor4B ccc4(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r, g, b, a}; }
constexpr ccColor4F ccc4f(float r, float g, float b, float a) { return {r, g, b, a}; }
constexpr ccColor3B ccWHITE{255, 255, 255};
constexpr ccColor3B ccYELLOW{255, 255, 0};
constexpr ccColor3B ccBLUE{0, 0, 255};
constexpr ccColor3B ccGREEN{0, 255, 0};
constexpr ccColor3B ccRED{255, 0, 0};
constexpr ccColor3B ccMAGENTA{255, 0, 255};
constexpr ccColor3B ccBLACK{0, 0, 0};
constexpr ccColor3B ccORANGE{255, 127, 0};
constexpr ccColor3B ccGRAY{166, 166, 166};

// A colour component becomes a vertex byte by × 255, truncated. Components outside 0 … 1 (and NaN)
// are clamped first: they come from data files and interpolation, and must not reach the conversion.
inline uint8_t ccColorByte(float component) {
    const float scaled = component * 255.f;
    if (!(scaled > 0.f)) return 0;
    if (scaled >= 255.f) return 255;
    return static_cast<uint8_t>(scaled);
}
inline ccColor4B ccc4BFromccc4F(ccColor4F c) {
    return {ccColorByte(c.r), ccColorByte(c.g), ccColorByte(c.b), ccColorByte(c.a)};
}
inline ccColor4F ccc4FFromccc3B(ccColor3B c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f}; }
inline ccColor4F ccc4FFromccc4B(ccColor4B c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

struct _ccVertex2F { float x = 0, y = 0; };
struct _ccVertex3F { float x = 0, y = 0, z = 0; };
struct _ccTex2F { float u = 0, v = 0; };
typedef _ccVertex2F ccVertex2F;
typedef _ccVertex3F ccVertex3F;
typedef _ccTex2F ccTex2F;

// Position, colour, texture coordinate: 24 bytes.
struct _ccV3F_C4B_T2F {
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};
typedef _ccV3F_C4B_T2F ccV3F_C4B_T2F;
// Top-left, bottom-left, top-right, bottom-right: 96 bytes.
struct _ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl, bl, tr, br;
};
typedef _ccV3F_C4B_T2F_Quad ccV3F_C4B_T2F_Quad;
// A 2D vertex: 20 bytes.
struct _ccV2F_C4B_T2F {
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};
typedef _ccV2F_C4B_T2F ccV2F_C4B_T2F;
// Four corners of one grid tile: bottom-left, bottom-right, top-left, top-right.
struct _ccQuad3 {
    ccVertex3F bl, br, tl, tr;
};
typedef _ccQuad3 ccQuad3;

static_assert(sizeof(ccV3F_C4B_T2F) == 24);
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96);
static_assert(sizeof(ccV2F_C4B_T2F) == 20);

struct _ccBlendFunc {
    GLenum_t src = 0, dst = 0;
};
typedef _ccBlendFunc ccBlendFunc;

struct _ccTexParams {
    GLenum_t minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
};
typedef _ccTexParams ccTexParams;

// Horizontal text alignment and vertical text alignment.
enum CCTextAlignment { kCCTextAlignmentLeft = 0, kCCTextAlignmentCenter = 1, kCCTextAlignmentRight = 2 };
enum CCVerticalTextAlignment {
    kCCVerticalTextAlignmentTop = 0,
    kCCVerticalTextAlignmentCenter = 1,
    kCCVerticalTextAlignmentBottom = 2
};
