/*
 * Readies a tintable node: base init first, then colour state.
 */
#include "nodes/CCNodeRGBA.h"

bool CCNodeRGBA::init() {
    if (!CCNode::init()) return false;
    // Writes fields directly, so no children are updated.
    resetRGBA();
    return true;
}
