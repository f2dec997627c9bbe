// How the game's picture sits in a desktop window, and where a pointer in the window lands in the game.
//
// The game always draws its device profile's pixels (points × content scale) into a framebuffer of that
// size; the window shows that picture scaled to fit its drawable, centred, with black bars on the two
// sides the picture does not reach (letter- or pillar-boxed), the way the phone's screen always shows it
// whole. A window opens at a scale of the profile's points (screen pixels per point) that fits the
// display: the largest whole or half scale, unless one is forced.
//
//   float s = platform::windowScaleToFit(320, 480, 1366, 740);        // 1.5: a 480 × 720 window
//   platform::WindowGeometry g{480, 720, 480, 720, 640, 960, 2.0f};  // window, drawable, frame, scale
//   platform::PictureRect r = g.picture();                           // {0, 0, 480, 720}
//   float x, y;
//   bool onPicture = g.toPoints(240, 360, &x, &y);                    // (160, 240), true
#pragma once

namespace platform {

// The window scales a user may force (--window-scale), in screen pixels per point: from a quarter (a
// tablet's picture on a small screen) to eight times.
inline constexpr double kMinWindowScale = 0.25, kMaxWindowScale = 8;

// A rectangle of drawable pixels, measured from the top left.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRect&) const = default;
};

// The largest of 0.5, 1, 1.5, 2 … at which `pointsWidth` × `pointsHeight` fits in `availableWidth` ×
// `availableHeight`; when not even half the points fit, the exact (smaller) scale that fits.
// An unknown area (a side of 0 or less) answers 1.
float windowScaleToFit(int pointsWidth, int pointsHeight, int availableWidth, int availableHeight);

// The picture of `frameWidth` × `frameHeight` pixels scaled to fit `drawableWidth` × `drawableHeight`
// with its aspect ratio kept, centred (a bar of odd width leaves its extra pixel on the right or bottom).
PictureRect fitPicture(int drawableWidth, int drawableHeight, int frameWidth, int frameHeight);

struct WindowGeometry {
    int windowWidth = 0, windowHeight = 0;      // the window in its own coordinates (the mouse's)
    int drawableWidth = 0, drawableHeight = 0;  // the window's drawable in pixels (more on a high-density screen)
    int frameWidth = 0, frameHeight = 0;        // the game's framebuffer in pixels
    float contentScale = 1;                     // framebuffer pixels per point

    PictureRect picture() const { return fitPicture(drawableWidth, drawableHeight, frameWidth, frameHeight); }
    // A position in window coordinates as a point of the game's view (origin top left). Answers whether it
    // lies on the picture; a position in the bars is clamped to the picture's nearest edge (a drag that
    // leaves the picture goes on at its edge).
    bool toPoints(float windowX, float windowY, float* pointX, float* pointY) const;
};

}  // namespace platform
