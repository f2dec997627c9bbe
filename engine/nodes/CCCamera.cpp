/*
 * Holds eye, centre and up vectors and turns them into a view matrix only when it is needed. The
 * setters store values and raise _dirty; nothing is computed until locate(), which
 * CCNode::transform calls between two translations by the anchor point, so the camera turns about
 * that point.
 */
#include "nodes/CCCamera.h"

#include <cfloat>
#include <cstdio>

#include "math/ccMatrixStack.h"

bool CCCamera::init() {
    if (!NSObject::init()) return false;
    restore();
    return true;
}

std::string CCCamera::description() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, " | center = (%.2f,%.2f,%.2f)>", _centerX, _centerY, _centerZ);
    return descriptionPrefix() + buf;
}

float CCCamera::getZEye() { return FLT_EPSILON; }

void CCCamera::restore() {
    _eyeX = _eyeY = 0;
    _eyeZ = getZEye();
    _centerX = _centerY = _centerZ = 0;
    _upX = 0;
    _upY = 1;
    _upZ = 0;
    // Written directly along with a clear flag, so locate() applies this identity and does not
    // compute one.
    mat4SetIdentity(&_lookupMatrix);
    _dirty = false;
}

void CCCamera::setEyeX(float x, float y, float z) {
    _eyeX = x;
    _eyeY = y;
    _eyeZ = z;
    _dirty = true;
}

void CCCamera::setCenterX(float x, float y, float z) {
    _centerX = x;
    _centerY = y;
    _centerZ = z;
    _dirty = true;
}

void CCCamera::setUpX(float x, float y, float z) {
    _upX = x;
    _upY = y;
    _upZ = z;
    _dirty = true;
}

void CCCamera::eyeX(float* x, float* y, float* z) const {
    *x = _eyeX;
    *y = _eyeY;
    *z = _eyeZ;
}

void CCCamera::centerX(float* x, float* y, float* z) const {
    *x = _centerX;
    *y = _centerY;
    *z = _centerZ;
}

void CCCamera::upX(float* x, float* y, float* z) const {
    *x = _upX;
    *y = _upY;
    *z = _upZ;
}

void CCCamera::locate() {
    if (_dirty) {
        kmVec3 eye{_eyeX, _eyeY, _eyeZ};
        kmVec3 center{_centerX, _centerY, _centerZ};
        kmVec3 up{_upX, _upY, _upZ};
        mat4MakeLookAt(&_lookupMatrix, &eye, &center, &up);
        _dirty = false;
    }
    // Runs on clean calls too: CCNode::visit pops its matrix at the end, so the cached one must be
    // applied again next time.
    ccMatrixMultiplyTop(&_lookupMatrix);
}
