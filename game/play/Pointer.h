// The aim pointer drawn from the shooter along the aim, in four looks: 0 the tintable arrow (shown while
// the aim-line bonus is on), 1 the rainbow line of the same-colour laser, 2 the big gun's barrel with waves,
// 3 the single-point gun's laser of two particle streams. The level controller anchors it at its bottom
// centre on the shooter, turns it to the aim and stretches it to the aim target with `setScaleY`.
//
//   Pointer* p = Pointer::pointer();   // type 0
//   p->changeColorTo(ballColor3B(3));   // only the arrow takes a tint
//   p->setType(2);  p->setScaleY(4);    // the barrel keeps its size
//   p->setType(0);  p->setType(3);      // the laser is reached through the arrow, which clears children
//
// "pointer.png", "xian.png" and "bigGun.png" are images of "image.ar"; "bigGunBase.png" a frame of the
// sprite-frame cache; "bigGunWave.png" an image file; the streams "jiguang 1-3.plist" and "jiguang 1-4.plist".
#pragma once

#include <cstdint>
#include <string>

#include "sprites/CCSprite.h"

class CCParticleSystem;

class Pointer : public CCSprite {
public:
    static constexpr int kTagStream1 = 3333;
    static constexpr int kTagStream2 = 3334;
    static constexpr int kTagColorCycle = 11598;
    static constexpr int kWaveCount = 6;

    static Pointer* pointer() { return obelCreate<Pointer>([](Pointer* p) { return p->initPointer(); }); }

    bool initPointer();
    void setType(int32_t t);
    int32_t type() const { return type_; }
    // Tints the arrow; other looks keep their colours.
    void changeColorTo(const ccColor3B& color);
    // Type 2: ignored. Type 3: the streams' speeds follow (at least 200); the sprite keeps its scale.
    // Other types: the sprite's vertical scale.
    void setScaleY(float s) override;

    float lizi1Speed() const { return lizi1Speed_; }
    float lizi2Speed() const { return lizi2Speed_; }
    CCParticleSystem* stream(int tag) const;

private:
    void showArchiveImage(const std::string& name);
    void showBigGun();
    void showLaser();
    CCParticleSystem* addStream(const std::string& file, int tag, float* baseSpeed);

    int32_t type_ = 0;
    float lizi1Speed_ = 0, lizi2Speed_ = 0;
};
