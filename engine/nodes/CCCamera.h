// CCCamera: a look-at camera a node can carry (`node->camera()`); the node's drawing is then seen
// through it, turned about the node's anchor point. A restored camera looks straight down z from a
// distance of FLT_EPSILON, which makes its matrix the identity: it changes nothing until moved.
#pragma once

#include "math/kmMat4.h"
#include "support/NSObject.h"

class CCCamera : public NSObject {
public:
    static CCCamera* camera() { return obelCreate<CCCamera>(); }

    bool init() override;
    std::string description() const override;

    // Eye (0, 0, getZEye()), centre (0, 0, 0), up (0, 1, 0), identity matrix, not dirty.
    void restore();
    // The standard eye distance: FLT_EPSILON (not the director's projection eye distance).
    static float getZEye();

    // Store and mark dirty (even when the values do not change).
    void setEyeX(float x, float y, float z);
    void setCenterX(float x, float y, float z);
    void setUpX(float x, float y, float z);
    void eyeX(float* x, float* y, float* z) const;
    void centerX(float* x, float* y, float* z) const;
    void upX(float* x, float* y, float* z) const;

    bool dirty() const { return _dirty; }
    void setDirty(bool d) { _dirty = d; }
    const kmMat4& lookupMatrix() const { return _lookupMatrix; }

    // Rebuilds the look-at matrix when dirty, then multiplies it into the current matrix stack.
    void locate();

private:
    float _eyeX = 0, _eyeY = 0, _eyeZ = 0;
    float _centerX = 0, _centerY = 0, _centerZ = 0;
    float _upX = 0, _upY = 1, _upZ = 0;
    bool _dirty = false;
    kmMat4 _lookupMatrix;
};
