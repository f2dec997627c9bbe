// Rectangle and affine-transform helpers with Core Graphics semantics, on the shared value types.
//
//   CGAffineTransform t = CGAffineTransformTranslate(CGAffineTransformIdentity, 10, 0);
//   CGRect box = CGRectApplyAffineTransform(CGRectMake(0, 0, 4, 2), t);   // (10, 0, 4, 2)
//   if (CGRectContainsPoint(box, p)) ...                                  // min edges in, max edges out
//
// Rectangles with a negative width or height are standardised before being measured.
#pragma once

#include <string>

#include "support/ccTypes.h"

CGRect CGRectStandardize(CGRect r);
float CGRectGetMinX(CGRect r);
float CGRectGetMidX(CGRect r);
float CGRectGetMaxX(CGRect r);
float CGRectGetMinY(CGRect r);
float CGRectGetMidY(CGRect r);
float CGRectGetMaxY(CGRect r);
float CGRectGetWidth(CGRect r);
float CGRectGetHeight(CGRect r);
bool CGRectIsEmpty(CGRect r);
bool CGPointEqualToPoint(CGPoint a, CGPoint b);
bool CGSizeEqualToSize(CGSize a, CGSize b);
bool CGRectEqualToRect(CGRect a, CGRect b);
// min ≤ p < max on both axes.
bool CGRectContainsPoint(CGRect r, CGPoint p);
bool CGRectContainsRect(CGRect outer, CGRect inner);
// True when the two overlap with positive area (rectangles that only touch do not intersect).
bool CGRectIntersectsRect(CGRect a, CGRect b);
CGRect CGRectUnion(CGRect a, CGRect b);
CGRect CGRectOffset(CGRect r, float dx, float dy);
// The axis-aligned rectangle enclosing the four transformed corners.
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t);

CGAffineTransform CGAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
CGAffineTransform CGAffineTransformMakeTranslation(float tx, float ty);
CGAffineTransform CGAffineTransformMakeScale(float sx, float sy);
CGAffineTransform CGAffineTransformMakeRotation(float angle);
// t1 applied first, then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
// The translation, rotation (radians) or scale applied before t.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, float tx, float ty);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, float angle);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, float sx, float sy);
// A singular transform is answered unchanged.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
bool CGAffineTransformIsIdentity(CGAffineTransform t);
bool CGAffineTransformEqualToTransform(CGAffineTransform a, CGAffineTransform b);
CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t);
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t);

// The text forms "{x,y}", "{w,h}" and "{{x,y},{w,h}}" (blanks allowed); malformed text gives zero.
// Numbers are read in the C locale whatever the program's locale says.
CGPoint CGPointFromString(const std::string& text);
CGSize CGSizeFromString(const std::string& text);
CGRect CGRectFromString(const std::string& text);
// The checked reading of a point text (saved places come from files): YES and the point only for the text
// form "{x, y}" of two finite numbers, blanks allowed, nothing after the closing brace.
bool CGPointReadFromString(const std::string& text, CGPoint* out);
// The platform's text form of a point, "{x, y}", each coordinate in its shortest round-trip form ("{1.5, 2}");
// CGPointFromString reads it back exactly.
std::string NSStringFromCGPoint(CGPoint p);
