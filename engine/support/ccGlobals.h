// Process-wide engine counters and factors.
#pragma once

// The content scale factor: 1, or 2 once the retina display is enabled on a 2× screen. Pixels = points ×
// scale. Only the director sets it; pixel measures read from resource files are divided by it.
extern float ccContentScale;
// GL draw calls issued since the director last reset it (once a frame); every drawing routine adds one per
// draw call.
extern unsigned long ccDrawCallCount;

inline float CC_CONTENT_SCALE_FACTOR() { return ccContentScale; }
