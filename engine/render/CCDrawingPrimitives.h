// Immediate-mode line segments in the current model-view-projection, drawn white with the built-in
// "ShaderPosition_uColor" program.
//
//   ccStrokeSegment(ccp(10, 10), ccp(100, 10));   // one GL line, one draw call
//
// The program is taken from the shader cache on first use and given back by the director's end.
#pragma once

#include "support/ccTypes.h"

void ccPrepareDrawShader();
void ccStrokeSegment(CGPoint origin, CGPoint destination);
void ccReleaseDrawShader();
