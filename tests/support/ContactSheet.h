// A contact sheet: frames of equal size laid out in a grid on a grey background, written as one PNG to
// look at.
//
//   ContactSheet sheet(6, 96, 64);       // 6 columns of 96 × 64 frames
//   sheet.add(view->readPixels());       // row by row
//   sheet.write("transitions.png");
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ScreenshotFiles.h"
#include "platform/ImageIO.h"

class ContactSheet {
public:
    ContactSheet(int columns, int frameWidth, int frameHeight, int gap = 2)
        : _columns(columns), _w(frameWidth), _h(frameHeight), _gap(gap) {}

    // Adds a frame at the next place; a frame of another size is cropped or padded.
    void add(const platform::Image& frame) { _frames.push_back(frame); }
    // Starts a new row (the rest of the current one stays empty).
    void newRow() {
        while (_frames.size() % static_cast<size_t>(_columns) != 0) _frames.emplace_back();
    }

    platform::Image image() const {
        const int rows = static_cast<int>((_frames.size() + _columns - 1) / _columns);
        platform::Image sheet;
        sheet.width = _columns * (_w + _gap) + _gap;
        sheet.height = rows * (_h + _gap) + _gap;
        sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 96);
        for (size_t a = 3; a < sheet.rgba.size(); a += 4) sheet.rgba[a] = 255;
        for (size_t i = 0; i < _frames.size(); ++i) {
            const platform::Image& f = _frames[i];
            const int ox = _gap + static_cast<int>(i % _columns) * (_w + _gap);
            const int oy = _gap + static_cast<int>(i / _columns) * (_h + _gap);
            for (int y = 0; y < std::min(_h, f.height); ++y)
                for (int x = 0; x < std::min(_w, f.width); ++x)
                    {
                    uint8_t* out = sheet.rgba.data() + (static_cast<size_t>(oy + y) * sheet.width + ox + x) * 4;
                    std::copy_n(f.pixel(x, y), 3, out);
                    out[3] = 255;
                }
        }
        return sheet;
    }
    // Written under obeltest::shotPath(name): OBEL_SCREENSHOT_DIR, else the test's temporary folder.
    bool write(const std::string& name) const { return platform::writePNG(obeltest::shotPath(name), image()); }

private:
    int _columns, _w, _h, _gap;
    std::vector<platform::Image> _frames;
};
