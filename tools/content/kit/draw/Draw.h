// The kit's drawing library: the one painter of every shape the game's pictures share (panels, buttons,
// badges, bars, icons, type), and the rules they follow, so that every picture looks like one game.
//
// Usage: every shape draws into a `cairo_t*` in points, inside a rectangle the caller gives (a picture of
// any size composes them; a Canvas of scale 2 gives the "-hd" twin from the same calls). Nothing here
// keeps state between calls, and the same call gives the same pixels every run.
//
// The rules (tools/content/STYLE.md shows them):
// - Light comes from the top left: highlights sit on the top and left, shadows fall to the bottom right.
// - One outline: `kOutline` points of `kInk`, on every shape that has an edge.
// - Corners: `kRadiusSmall`, `kRadius`, `kRadiusLarge`.
// - The seven ball colours are the most saturated thing on screen; the interface keeps to the softer
//   palette below.
// - Panels, frames, buttons, badges and bars are nine-slice ready: their middle is one flat colour and
//   every detail runs parallel to an edge, so a centre row or column stretches without a seam.
// - No text in pictures, except titles the game shows as pictures (the game's name on its title screen);
//   numerals are not words: where a picture is where the player reads a number (a price, a world's number),
//   it carries it in the number type (`number`, `price`).
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace content::draw {

// A colour with channels from 0 to 1, straight alpha.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB as a colour.
constexpr Colour hex(uint32_t rgb, double alpha = 1) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha};
}
// `a` moved towards `b` by t (0: a, 1: b), alpha included.
Colour mix(Colour a, Colour b, double t);
// Towards white or black by t, alpha kept.
Colour lighter(Colour c, double t);
Colour darker(Colour c, double t);
Colour withAlpha(Colour c, double a);
void setSource(cairo_t* cr, Colour c);
// The colour's chroma (max − min of its channels, 0–1): how vivid it is, for the rule that no interface
// colour is as vivid as the balls on average.
double chroma(Colour c);

// ---- palette ----
// The game's display colour of ball colour 1–7 (8, "no colour", is ice); grey for any other.
Colour ball(int colour);
inline constexpr Colour kInk = hex(0x3A2140);          // the one outline colour: a deep plum
inline constexpr Colour kSkyTop = hex(0x3D6FA8);       // backgrounds: a dusk blue, lighter at the top
inline constexpr Colour kSkyBottom = hex(0x1B2550);
inline constexpr Colour kNight = hex(0x141A38);        // the darkest background
inline constexpr Colour kPanel = hex(0xFFF4DE);        // light panels: warm cream
inline constexpr Colour kPanelEdge = hex(0xE7CC9A);    // their inner rim
inline constexpr Colour kPanelDark = hex(0x27304F, 0.94);  // dark translucent panels (notices)
inline constexpr Colour kText = hex(0x4A2E22);         // body text on light panels
inline constexpr Colour kTextLight = hex(0xFFFFFF);    // text on dark panels and buttons
inline constexpr Colour kAccent = hex(0xF4C651);       // gold: titles, stars, coins, rims
inline constexpr Colour kAccentDeep = hex(0xD69237);   // the lower half of gold
inline constexpr Colour kGo = hex(0x6CBF5A);           // the main button (play, confirm)
inline constexpr Colour kAlt = hex(0x5B8FD9);          // other buttons
inline constexpr Colour kWarn = hex(0xE0645C);         // close, error, hearts
inline constexpr Colour kMuted = hex(0x9A93A8);        // disabled, empty stars, locks
// The strawberry red and leaf green of the game's stars (quieter than the red and green balls).
inline constexpr Colour kBerry = hex(0xD9555A);
inline constexpr Colour kLeaf = hex(0x5FA457);

struct NamedColour {
    const char* name;
    Colour c;
};
// Every interface colour above with its name (the style sheet's swatches).
const std::vector<NamedColour>& interfaceColours();

// ---- rules ----
inline constexpr double kOutline = 1.5;  // points
inline constexpr double kRadiusSmall = 4, kRadius = 8, kRadiusLarge = 14;
inline constexpr double kShadowDX = 1.0, kShadowDY = 2.0;  // points, down and right of the light
inline constexpr double kShadowAlpha = 0.35;
inline constexpr double kLightX = -0.6, kLightY = -0.8;   // the direction the light comes from

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
    // The rectangle moved in by d on every side.
    Rect inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

// ---- paths ----
// A rounded-rectangle path (the radius at most half of either side).
void roundedRect(cairo_t* cr, Rect r, double radius);
// How a round path begins: as a new sub-path of the current path, on a fresh path (the current path is
// dropped), or joined to the current point by a line (Cairo's own arc, for a path that goes on from there).
enum class PathStart { SubPath, Fresh, Joined };
// A circle path of radius r about (cx, cy), from its right point round clockwise (y down).
void circlePath(cairo_t* cr, double cx, double cy, double r, PathStart start = PathStart::SubPath);
// An ellipse path of radii rx and ry about (cx, cy): the unit circle scaled (neither radius may be 0).
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, PathStart start = PathStart::SubPath);
// A disc of radius r about (cx, cy) on a fresh path, filled in `c`; the path is used up.
void disc(cairo_t* cr, double cx, double cy, double r, Colour c);
// A four-pointed sparkle of radius r about (x, y), point up: each side curves in through the point `pinch` × r
// off the centre on its diagonal (0: through the centre itself, the thinnest), filled in `c`; the path is
// used up. It begins with a move, so only a `Fresh` start differs (the current path is dropped, not filled too).
void sparkle(cairo_t* cr, double x, double y, double r, double pinch, Colour c, PathStart start = PathStart::Fresh);
// A glint on a round shape of radius r about (x, y): a light oval tilted up to the left, its centre `left` × r
// and `up` × r from the shape's, its radii `width` × r and `height` × r, in white of `alpha`; the path is
// used up.
struct GlintShape {
    double left, up, width, height, alpha;
    PathStart start = PathStart::SubPath;
};
void glint(cairo_t* cr, double x, double y, double r, const GlintShape& g);
// A five-pointed star path, point up, as large as fits the rectangle.
void starPath(cairo_t* cr, Rect r);
// A heart path filling the rectangle.
void heartPath(cairo_t* cr, Rect r);
// Strokes the current path in `c`, `width` points wide with round ends, inside the ink outline; the path
// is used up.
void inkedStroke(cairo_t* cr, Colour c, double width);
// Fills the current path with `c` and outlines it in ink; the path is used up.
void inkedFill(cairo_t* cr, Colour c);

// ---- light ----
// A soft shadow of a rounded rectangle, cast down and right (drawn before the shape).
void dropShadow(cairo_t* cr, Rect r, double radius);
// A radial glow: `c` at the centre fading to nothing at the ellipse's edge.
void glow(cairo_t* cr, Rect r, Colour c);
// A disc filling the rectangle with the gradient stops from its centre (0) to its edge (1).
struct Stop {
    double at;
    Colour c;
};
void radialDisc(cairo_t* cr, Rect r, const Stop* stops, int count);
// A vertical gradient over the rectangle.
void vertical(cairo_t* cr, Rect r, Colour top, Colour bottom);

// ---- panels and controls (nine-slice ready) ----
enum class PanelKind { Light, Dark };
// A panel: flat centre, an inner rim parallel to the edges, the outline, a top highlight line. Its
// nine-slice caps must hold the radius plus the outline and rim (at most 4.5 points).
void panel(cairo_t* cr, Rect r, PanelKind kind, double radius = kRadius);
// A light panel with its drop shadow and a heading band of a colour across its top, rounded with the panel's
// corners, ending at `bandBottom` in an ink line over a gold one; `topLight` is the alpha of the light strip
// along the band's top. `body` is the panel without its shadow.
void bandedPanel(cairo_t* cr, Rect body, double bandBottom, Colour band, double topLight = 0.2);
// A fan of `count` thin rays from (cx, cy) out to `radius`, each a `1 / widthDivisor` part of a turn wide
// and spaced evenly round, filled in one colour and kept inside `clip` (a halo behind a panel's centrepiece).
void sunburst(cairo_t* cr, Rect clip, double cx, double cy, double radius, int count, double widthDivisor, Colour c);
// A sunken pill-shaped tray in a light panel: darker along its top edge (the light comes from above), ringed
// in `rim`.
void sunkenTray(cairo_t* cr, Rect r, Colour rim);
// A white sign on a dark picture: the current path is ringed in ink `inkWidth` wide (round joins), then in
// white `whiteWidth` wide (0: no white ring, the fill's own edge), then filled white; the path is used up.
void whiteSign(cairo_t* cr, double inkWidth, double whiteWidth);
// A light panel with its drop shadow filling a w × h picture, and a thin line of a colour 6 points inside its
// edge (the boxes of small notices and questions).
void linedPanel(cairo_t* cr, double w, double h, Colour line);
// A well pressed into a light panel: a rounded rectangle of the panel mixed `shade` of the way to its rim
// colour, ringed in ink of `rimAlpha`, `rimWidth` points wide, with a darker line along its top (alpha
// `lineAlpha`) where the panel's edge shades it.
void pressedWell(cairo_t* cr, Rect r, double shade, double rimAlpha, double rimWidth, double lineAlpha);
// A panel's stitching: dots of the rim colour (alpha `alpha`, radius `radius`) every 12 points along y from
// x = `from` while x < `to`.
void stitching(cairo_t* cr, double from, double to, double y, double radius, double alpha);
// A gold ribbon banner: two folded ends of deep gold behind the band, each cut with a notch, then the band
// (rounded by `radius`) and a light gloss line along its top, `glossInset` in from its ends at `glossY` below
// its top, `glossWidth` wide. The ends' rows are offsets from the band's top, their reach out from its sides.
struct RibbonEnds {
    double top, middle, bottom;  // the end's top edge, its notch's row, its bottom edge
    double reach, notch;         // how far the end's corners and its notch stand out from the band
};
void ribbon(cairo_t* cr, Rect band, RibbonEnds ends, double radius, double glossInset, double glossY, double glossWidth);
// A thick white tick (OK) over the middle of `r`, sized by its shorter side, in the ink outline.
void tickSign(cairo_t* cr, Rect r);
// A frame: the rim of a panel with a clear middle (drawn over something that shows through).
void frame(cairo_t* cr, Rect r, Colour rim, double radius = kRadius);
// A button of a base colour: raised with a lip (normal), or pushed in, darker and without the lip (pressed).
// The radius defaults to 0.3 of the shorter side; nine-slice caps must hold the radius and the lip (a tenth
// of the height, 1.5 to 4 points) plus the outline.
void button(cairo_t* cr, Rect r, Colour base, bool pressed, double radius = -1);
// A badge: a pill of a colour with a light rim (a count is drawn over it by the game).
void badge(cairo_t* cr, Rect r, Colour base);
// A bar's trough, and its fill of a fraction (0–1) from the left.
void barTrough(cairo_t* cr, Rect r);
void barFill(cairo_t* cr, Rect r, Colour c, double fraction);

// ---- icons (each as large as fits its rectangle, centred) ----
void star(cairo_t* cr, Rect r, bool filled);
void coin(cairo_t* cr, Rect r);
void heart(cairo_t* cr, Rect r);
// A price tag (cream, pointed at its left end, a hole at the point), turned a little: money of the store.
void priceTag(cairo_t* cr, Rect r);
void lock(cairo_t* cr, Rect r);
void gift(cairo_t* cr, Rect r, Colour box);
enum class Direction { Up, Down, Left, Right };
void arrow(cairo_t* cr, Rect r, Direction d, Colour c = kAccent);
// A round icon disc of a colour with a tick (good) or an exclamation mark (not).
void signal(cairo_t* cr, Rect r, bool good);
// A ring of a width and colour on the rectangle's ellipse.
void ring(cairo_t* cr, Rect r, double width, Colour c);
// A white-gloved hand pointing with its index finger, tilted a little to the left, the tip of the finger
// touching (tipX, tipY); `length` points from the fingertip to the bottom of the cuff. The hand lies below
// and right of the tip (the tutorials' "tap here").
void pointingHand(cairo_t* cr, double tipX, double tipY, double length);
// The close button of every pop-up: a red disc (the largest that fits, its shadow inside the box) with a
// glint and a white cross, outlined in ink.
void closeButton(cairo_t* cr, Rect r);
// A strawberry (the game's star): a round-hearted berry with gold seeds in rows, a glint upper left and a
// crown of five leaves; muted, a grey berry without seeds and with pale leaves. The seeds are left out on a
// berry smaller than `seedsFrom` points; `mutedGlint` is the glint's alpha on a muted berry (0: none).
void strawberry(cairo_t* cr, Rect r, bool muted, double seedsFrom = 0, double mutedGlint = 0);
// A shaded ball of a game colour, lit from the top left (for scenes; the play frames come from drawBall).
void ballShape(cairo_t* cr, Rect r, int colour);

// ---- backgrounds ----
// A vertical gradient over the rectangle with soft light bubbles from `seed`.
void backdrop(cairo_t* cr, Rect r, Colour top, Colour bottom, uint32_t seed);
// The placeholder of a picture not finished yet: a rounded (or round) shape of a tint from the name,
// with the name written in, so it can be told apart on the contact sheet.
void placeholder(cairo_t* cr, Rect r, const std::string& name, bool round);
// A stable tint for a name (mid saturation, never as strong as a ball).
Colour tintOf(const std::string& name);

// ---- type ----
enum class Face {
    Display,  // rounded, bold: titles and numbers
    Body,     // a clear sans: words
};
// The Pango family of a face (as installed by scripts/setup.sh).
const char* family(Face face);
// A Pango layout with hinting and subpixel positions off, so the same text gives the same pixels at every
// scale and run (the caller unrefs it).
PangoLayout* unhintedLayout(cairo_t* cr);
struct TextStyle {
    Face face = Face::Display;
    double size = 0;                 // points of the em; 0: as large as fits the box
    Colour top = kTextLight;         // fill at the top of the ink
    Colour bottom = kTextLight;      // and at the bottom
    double outline = -1;             // outline width in points; −1: a size/9 ink outline, 0: none
    Colour outlineColour = kInk;
    bool shadow = true;              // a soft drop shadow down and right
    double letterSpacing = 0;        // points
};
// The ink size of a text at a face and size, outline not included.
Rect measure(cairo_t* cr, const std::string& text, Face face, double size, double letterSpacing = 0);
// Draws the text centred in the box, shrinking it (down to 3 points) until text, outline and shadow fit.
// Answers the ink rectangle drawn.
Rect text(cairo_t* cr, const std::string& s, Rect box, const TextStyle& style);
// A gold title with a thick ink outline and a shadow; a white number likewise.
Rect title(cairo_t* cr, const std::string& s, Rect box);
Rect number(cairo_t* cr, const std::string& s, Rect box);
// A price a player reads in a picture: its sign (a coin for gold, the price tag for the store's money) at the
// box's left, as tall as the box, and the amount in the number type after it, as large as fits the rest.
enum class Money { Gold, Store };
void price(cairo_t* cr, Rect box, Money money, const std::string& amount);

}  // namespace content::draw
