/*
 * Implements rectangle measuring, affine transforms and the brace text forms as plain functions on
 * values, with no shared state. Rectangle functions that depend on which corner is the origin
 * first pass through `CGRectStandardize`, so a negative size describes the same area as its
 * positive form. Transforms treat points as row vectors, and the translate, rotate and scale
 * helpers are all built on `CGAffineTransformConcat`. The text readers share one shape-driven
 * parser and differ in how strictly they treat its result.
 */
#include "math/CGGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

// Moves the origin to the minimum corner and makes the size positive, leaving the covered area the
// same: (10, 0, -4, 2) becomes (6, 0, 4, 2).
CGRect CGRectStandardize(CGRect r) {
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

float CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
float CGRectGetMaxX(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.x + r.size.width;
}
float CGRectGetMidX(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.x + r.size.width * 0.5f;
}
float CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
float CGRectGetMaxY(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.y + r.size.height;
}
float CGRectGetMidY(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.y + r.size.height * 0.5f;
}
float CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
float CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }
// Only an exact zero counts as empty; a negative size still covers an area.
bool CGRectIsEmpty(CGRect r) { return r.size.width == 0 || r.size.height == 0; }

bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a == b; }
bool CGSizeEqualToSize(CGSize a, CGSize b) { return a == b; }
// Compares areas rather than stored fields, so (4, 0, -4, 2) equals (0, 0, 4, 2).
bool CGRectEqualToRect(CGRect a, CGRect b) { return CGRectStandardize(a) == CGRectStandardize(b); }

bool CGRectContainsPoint(CGRect r, CGPoint p) {
    r = CGRectStandardize(r);
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

// Edges are inclusive on all four sides, unlike the point test, so a rectangle contains itself.
bool CGRectContainsRect(CGRect outer, CGRect inner) {
    outer = CGRectStandardize(outer);
    inner = CGRectStandardize(inner);
    return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
           CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

bool CGRectIntersectsRect(CGRect a, CGRect b) {
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    // The overlap runs from the larger minimum to the smaller maximum on each axis. The strict
    // comparison below also means that a rectangle of zero width or height intersects nothing.
    float x1 = std::max(a.origin.x, b.origin.x), x2 = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
    float y1 = std::max(a.origin.y, b.origin.y), y2 = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return x1 < x2 && y1 < y2;
}

// An empty rectangle still counts by its position: the union of (0, 0, 0, 0) and (10, 10, 2, 2) is
// (0, 0, 12, 12).
CGRect CGRectUnion(CGRect a, CGRect b) {
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    float x1 = std::min(a.origin.x, b.origin.x), x2 = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
    float y1 = std::min(a.origin.y, b.origin.y), y2 = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

CGRect CGRectOffset(CGRect r, float dx, float dy) {
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    r = CGRectStandardize(r);
    float minX = r.origin.x, maxX = minX + r.size.width, minY = r.origin.y, maxY = minY + r.size.height;
    // All four corners are needed because a rotation or skew can make any of them the extreme one.
    // A quarter turn takes (0, 0, 4, 2) to about (-2, 0, 2, 4).
    CGPoint c[4] = {CGPointApplyAffineTransform({minX, minY}, t), CGPointApplyAffineTransform({maxX, minY}, t),
                    CGPointApplyAffineTransform({minX, maxY}, t), CGPointApplyAffineTransform({maxX, maxY}, t)};
    float lx = c[0].x, hx = c[0].x, ly = c[0].y, hy = c[0].y;
    for (int i = 1; i < 4; ++i) {
        lx = std::min(lx, c[i].x);
        hx = std::max(hx, c[i].x);
        ly = std::min(ly, c[i].y);
        hy = std::max(hy, c[i].y);
    }
    return CGRectMake(lx, ly, hx - lx, hy - ly);
}

CGAffineTransform CGAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return CGAffineTransform{a, b, c, d, tx, ty};
}
CGAffineTransform CGAffineTransformMakeTranslation(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
CGAffineTransform CGAffineTransformMakeRotation(float angle) {
    float s = sinf(angle), c = cosf(angle);
    return {c, s, -s, c, 0, 0};
}

// The matrix product t1 × t2 for row vectors; order matters. Scaling by 2 and then moving by 10
// takes x = 1 to 12, while the opposite order gives 22.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c,         t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,         t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// Because the move comes before t, it is measured in t's own units: translating a scale of 2 by 10
// gives tx = 20.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, float tx, float ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, float angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, float sx, float sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    float det = t.a * t.d - t.b * t.c;
    // Only a determinant of exactly zero is caught. The caller gets no other sign that t could not
    // be inverted.
    if (det == 0) return t;
    float inv = 1.0f / det;
    // The 2×2 part is the adjugate over the determinant, and the translation is the old one
    // carried back through it. For a scale of 2 with tx = 10 the inverse has scale 0.5 and tx =
    // -5, so 12 returns to 1.
    return {t.d * inv, -t.b * inv, -t.c * inv, t.a * inv, (t.c * t.ty - t.d * t.tx) * inv,
            (t.b * t.tx - t.a * t.ty) * inv};
}

bool CGAffineTransformIsIdentity(CGAffineTransform t) { return t == CGAffineTransformIdentity; }
bool CGAffineTransformEqualToTransform(CGAffineTransform a, CGAffineTransform b) { return a == b; }

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// A size has no position, so tx and ty are left out. The result may be negative, as under a
// quarter turn, where the width becomes minus the height.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads the numbers of a brace form: the expected braces and commas are checked, blanks skipped. Numbers are
// read with from_chars (the C locale, whatever the program's locale), a leading '+' allowed. `end` gets the
// place after the last brace.
bool readNumbers(const std::string& text, const char* shape, float* out, const char** end = nullptr) {
    // `shape` drives the parse: '#' stands for a number and any other character must match
    // exactly. `out` needs room for one float per '#', and may be partly filled when the answer is
    // false.
    const char* p = text.c_str();
    const char* const last = p + text.size();
    int n = 0;
    for (const char* s = shape; *s; ++s) {
        while (p < last && isBlank(*p)) ++p;
        if (*s == '#') {
            // from_chars rejects a leading '+', so it is stepped over here. It stays in place
            // before a '-', which makes "+-1" fail instead of reading as -1.
            if (p < last && *p == '+' && p + 1 < last && *(p + 1) != '-') ++p;
            float v = 0;
            auto r = std::from_chars(p, last, v);
            if (r.ec == std::errc::result_out_of_range) {
                // Beyond the float range: strtof's answer (±HUGE_VALF or 0), as the text form always gave.
                v = strtof(std::string(p, r.ptr).c_str(), nullptr);
            } else if (r.ec != std::errc()) {
                return false;
            }
            out[n++] = v;
            p = r.ptr;
        } else {
            if (p >= last || *p != *s) return false;
            ++p;
        }
    }
    // Text after the shape is not an error here. `end` points into the caller's string and is set
    // only on success, so it must not outlive that string.
    if (end) *end = p;
    return true;
}
}  // namespace

CGPoint CGPointFromString(const std::string& text) {
    float v[2];
    // `v` is read only after a successful parse. Trailing text is ignored: "{1,2}abc" gives (1,
    // 2).
    return readNumbers(text, "{#,#}", v) ? CGPoint{v[0], v[1]} : CGPointZero;
}
CGSize CGSizeFromString(const std::string& text) {
    float v[2];
    return readNumbers(text, "{#,#}", v) ? CGSize{v[0], v[1]} : CGSizeZero;
}
CGRect CGRectFromString(const std::string& text) {
    float v[4];
    return readNumbers(text, "{{#,#},{#,#}}", v) ? CGRectMake(v[0], v[1], v[2], v[3]) : CGRectZero;
}

bool CGPointReadFromString(const std::string& text, CGPoint* out) {
    float v[2];
    const char* end = nullptr;
    if (!readNumbers(text, "{#,#}", v, &end)) return false;
    const char* const last = text.c_str() + text.size();
    while (end < last && isBlank(*end)) ++end;
    // from_chars accepts "inf" and "nan", and an overflowing number arrives as infinity, so
    // finiteness is checked separately. `out` is untouched on any failure.
    if (end != last || !std::isfinite(v[0]) || !std::isfinite(v[1])) return false;
    if (out) *out = CGPoint{v[0], v[1]};
    return true;
}

std::string NSStringFromCGPoint(CGPoint p) {
    char x[32], y[32];
    // to_chars writes no terminating zero, so the strings are cut at the returned pointers. The
    // shortest form of a float fits well within 32 characters.
    auto rx = std::to_chars(x, x + sizeof x, p.x);
    auto ry = std::to_chars(y, y + sizeof y, p.y);
    return "{" + std::string(x, rx.ptr) + ", " + std::string(y, ry.ptr) + "}";
}
