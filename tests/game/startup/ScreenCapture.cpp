// A picture of a whole X screen through Xlib, outside the folder's unity batch (see WindowTestSupport.h).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>

#include "WindowTestSupport.h"

namespace wintest {

// Takes a picture of the whole root window of the named X display and converts it to RGBA, using
// the channel masks the server reports for its pixels. If the display can't be opened or the
// server hands out no image, the picture comes back as it was constructed, so a caller has to look
// at its size. Both the X image and the connection are released before the return.
platform::Image captureScreen(const std::string& display) {
    platform::Image img;
    // A busy Xvfb now and then refuses a connection; the next one goes through.
    Display* d = nullptr;
    for (int attempt = 0; attempt < 5 && !d; ++attempt) d = XOpenDisplay(display.c_str());
    if (!d) return img;
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a{};
    XGetWindowAttributes(d, root, &a);
    XImage* x = XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                          ZPixmap);
    if (x) {
        // Counts the zero bits below a channel's mask, the distance its value must move down:
        // 0xFF0000 gives 16, 0xFF gives 0. The test for a zero mask keeps the loop from running
        // for ever.
        auto shift = [](unsigned long mask) {
            int s = 0;
            while (mask && !(mask & 1)) mask >>= 1, ++s;
            return s;
        };
        const int rs = shift(x->red_mask), gs = shift(x->green_mask), bs = shift(x->blue_mask);
        img.width = a.width;
        img.height = a.height;
        img.rgba.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4);
        for (int yy = 0; yy < a.height; ++yy)
            for (int xx = 0; xx < a.width; ++xx) {
                const unsigned long p = XGetPixel(x, xx, yy);
                uint8_t* o = &img.rgba[(static_cast<std::size_t>(yy) * static_cast<std::size_t>(a.width) +
                                        static_cast<std::size_t>(xx)) * 4];
                o[0] = static_cast<uint8_t>((p & x->red_mask) >> rs);
                o[1] = static_cast<uint8_t>((p & x->green_mask) >> gs);
                o[2] = static_cast<uint8_t>((p & x->blue_mask) >> bs);
                o[3] = 255;
            }
        XDestroyImage(x);
    }
    XCloseDisplay(d);
    return img;
}

}  // namespace wintest
