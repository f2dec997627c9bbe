// The frame the small question pop-ups share (the not-enough-gold question, the house's open-floor offer
// and its name input), in points: the box on the middle of the 480-point layout on both screen heights,
// OK on the left and the close cross on the right below it, 2 points higher on a tall screen.
#pragma once

struct QuestionBoxLayout {
    static constexpr float kBoxX = 160.75f, kBoxY = 289.5f;
    static constexpr float kOkX = 113.0f, kCloseX = 209.0f;
    static constexpr float kButtonY = 262.5f, kButtonYTall = 264.5f;
};
