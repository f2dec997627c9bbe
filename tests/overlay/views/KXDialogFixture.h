// The library's dialogs on the overlay with fixed text metrics: a character is half the font size wide
// and a line 1.25 times the size tall, wrapped by whole characters, so the boxes' figures are exact.
#pragma once

#include <cmath>
#include <string>

#include "KXUIDialog.h"
#include "OverlayFixture.h"
#include "platform/TextRenderer.h"

namespace kxdialogtest {

inline platform::TextSize fixedMetrics(const std::string& text, const platform::Font& font, float maxWidth, float,
                                       platform::LineBreakMode) {
    const float cw = font.size() / 2, lh = font.size() * 1.25f;
    platform::TextSize s;
    if (text.empty()) return s;
    int lines = 0;
    float widest = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end == text.size() && start == text.size() && lines > 0) break;  // a final newline adds no line
        int chars = 0;
        for (std::size_t i = start; i < end; ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++chars;
        const int perLine = maxWidth > 0 ? std::max(1, int(std::floor(maxWidth / cw))) : std::max(1, chars);
        lines += std::max(1, (chars + perLine - 1) / perLine);
        widest = std::max(widest, std::min(float(chars), float(perLine)) * cw);
        start = end + 1;
    }
    s.width = widest;
    s.height = lines * lh;
    return s;
}

}  // namespace kxdialogtest

class KXDialogFixture : public OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        platform::setTextMeasurer(kxdialogtest::fixedMetrics);
    }
    void TearDown() override {
        platform::setTextMeasurer({});
        OverlayFixture::TearDown();
    }
    // Moves only the overlay's clock (no frame is drawn).
    void step(double seconds) { overlay->advance(seconds); }
    bool onOverlay(UIView* v) const { return v->parent() == overlay; }
};
