// What texture-drawing nodes share: a texture and a blend function (sprites, batch nodes, atlas nodes).
//   if (auto* t = dynamic_cast<CCTextureProtocol*>(node)) t->setBlendFunc({GL_ONE, GL_ONE});
#pragma once

#include "support/ccTypes.h"

class CCTexture2D;

class CCBlendProtocol {
public:
    virtual ~CCBlendProtocol() = default;
    virtual void setBlendFunc(const ccBlendFunc& blendFunc) = 0;
    virtual ccBlendFunc blendFunc() const = 0;
};

class CCTextureProtocol : public CCBlendProtocol {
public:
    virtual CCTexture2D* texture() const = 0;
    virtual void setTexture(CCTexture2D* texture) = 0;
};
