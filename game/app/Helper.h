// The shared helper of play and the screens: the names and cached sprite frames of the ball roll
// animations (colours 1 to 7, frames 0 to 119, "%d_%d.png"), the two same-colour-clear particle
// descriptions, and integers formatted with the locale's thousands separators.
//
//   Helper* h = Helper::singleton();
//   h->updateFrameCaches();            // after the seven ball sheets are loaded
//   CCSpriteFrame* f = h->frame(3, 45);  // the frame "3_45.png", or nil
//   h->stringWithComma(1234567);       // "1,234,567"
//
// The frame cache keeps 840 fixed slots: a frame missing from the loaded sheets leaves its slot empty (so
// the later frames stay where they belong), and a colour or frame outside the range answers no frame.
// Without grouping in the locale (the C and POSIX locales) numbers are grouped by "," every three digits,
// which the game's number fonts and layouts expect.
#pragma once

#include <cstdint>
#include <locale>
#include <string>
#include <vector>

#include "support/NSObject.h"

class CCSpriteFrame;
class NSDictionary;

class Helper : public NSObject {
public:
    static constexpr int32_t kColorCount = 7;
    static constexpr int32_t kFramesPerColor = 120;

    static Helper* singleton();
    static void end();

    bool init() override;
    ~Helper() override;

    // Refills the frame cache from the engine's sprite-frame cache.
    void updateFrameCaches();
    // "%d_%d.png" of the colour and frame ("" outside colours 1–7 and frames 0–119).
    std::string frameName(int32_t color, int32_t frame) const;
    // The cached frame, or nil (outside the range, before `updateFrameCaches`, or missing from the sheets).
    CCSpriteFrame* frame(int32_t color, int32_t frame) const;

    NSDictionary* sameColorClearEffect1() const { return sameColorClearEffect1_; }
    NSDictionary* sameColorClearEffect2() const { return sameColorClearEffect2_; }

    // The number in decimal style with the formatter locale's grouping and minus sign.
    std::string stringWithComma(int32_t number) const;
    // The locale the formatter follows (the user's by default).
    void setNumberLocale(const std::locale& locale) { numberFormatter_ = locale; }

private:
    static int32_t slotOf(int32_t color, int32_t frame);

    std::locale numberFormatter_;
    std::vector<std::string> frameNameCache_;
    std::vector<Ref<CCSpriteFrame>> frameCache_;  // 840 slots, empty until filled
    Ref<NSDictionary> sameColorClearEffect1_;
    Ref<NSDictionary> sameColorClearEffect2_;
};
