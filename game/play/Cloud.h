// A coloured cloud drifting from side to side over the field; a plain shot ball flying through it takes its
// colour, and each recolouring wears it down: opacity 220, then 180, then gone with the animation layer that
// holds it. `Butterfly` is a coloured sprite of the same family that nothing makes yet.
//
//   Cloud* c = Cloud::cloudWithFile("im19_1.png", 1);
//   c->setTopCloud(top);  c->letCloudMove();  c->setMutable();   // drift, recolour every 10 s
//   if (c->minusCloundDisappearTimes()) { /* gone: drop it from the cloud list */ }
#pragma once

#include <cstdint>
#include <string>

#include "sprites/CCSprite.h"
#include "support/NSCoder.h"

class Cloud : public CCSprite, public NSCoding {
public:
    static constexpr int32_t kDisappearTimes = 3;
    static constexpr float kLegSeconds = 30.0f;
    static constexpr float kColorPeriod = 10.0f;

    static Cloud* cloudWithFile(const std::string& file, int32_t color) {
        return obelCreate<Cloud>([&](Cloud* c) { return c->initwithFile(file, color); });
    }

    bool initwithFile(const std::string& file, int32_t color);
    // A file name that is not a plain data name or does not load, or a recolouring count outside 1 … 3,
    // refuses the record (nil).
    bool initWithCoder(NSCoder* coder) override;
    void encodeWithCoder(NSCoder* coder) override;

    void letCloudMove();
    void setMutable();
    void changeColor(int32_t color);
    void updateCloudColor(float dt);
    bool minusCloundDisappearTimes();
    bool changeOpacity();

    int32_t cloudColor() const { return cloudColor_; }
    CCSprite* topCloud() const { return topCloud_; }
    void setTopCloud(CCSprite* s) { topCloud_ = s; }
    bool isMutable() const { return isMutable_; }
    int32_t disappearNeedTimes() const { return disappear_Need_Times_; }
    const std::string& fileName() const { return fileName_; }

private:
    std::string fileName_;
    int32_t cloudColor_ = 1;
    bool isMutable_ = false;
    int32_t disappear_Need_Times_ = kDisappearTimes;
    CCSprite* topCloud_ = nullptr;  // not owned
};

class Butterfly : public CCSprite {
public:
    static Butterfly* butterflyWithColor(int32_t color) {
        return obelCreate<Butterfly>([&](Butterfly* b) { return b->initWithColor(color); });
    }
    // The image file "hd%d_1.png" with the colour.
    bool initWithColor(int32_t color);
    int32_t butterflyColor() const { return butterflyColor_; }

private:
    int32_t butterflyColor_ = 0;
};
