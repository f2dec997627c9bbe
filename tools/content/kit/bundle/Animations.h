// The keyframe animation files of the screens: what the manifest asks of each ("anim" lines) and the JSON
// the kit writes for it. Shared by the generator and the checker, so both read one description.
//
//   anim bundle hktx_ru.json twin=i5 motion=scale layers="@2;@3;@5;@6" issue=later
//
// layers: items separated by ";", each [kind:]name[@index][^parent][=X,Y]:
//   #name            a holder the screen fills (its exact name; ".fnt" names too)
//   img:name.png     an image track (an image.ar member the kit draws)
//   fx:#a|b.plist    a particle track
//   snd:name.mp3     a sound track; "=T" after it: the moment it plays (seconds, 0.1 without it)
//   @N               a holder reached by its index only (named "#layerN")
//   =X,Y             the layer's place in points (y up): in its parent's picture, or on the composition
//                    (a tall twin lifts it like every layer of the composition); without it the layer
//                    is laid out in rows of three
//   *S               the layer's scale (before "=X,Y"; 1 without it): every scale key is times S
//   ~R               the layer's turn in clockwise degrees (after "*S", before "=X,Y"; 0 without it)
// Items without "@" get indices in order: holders the lowest free ones from 1, images the ones above all
// others (a layer's z is minus its index, so images are drawn behind the holders), sound tracks the ones
// above every layer and the decoration (so adding a sound renumbers no layer); "^P" hangs the layer from
// index P.
// twin=i5 also writes the "-iphone5" twin (a 568-point composition, everything 44 points higher; with
// tall=stretch the layers of the composition are stretched to its height instead, places and sizes in y times
// 568/480: a veil over the whole screen);
// motion = fade | scale | slide | drop (entries) or fadeout | scaleout | slideout (exits, same indices);
// end = the end time in seconds (default: when the last motion ends); size = the composition (320x480);
// deco = glow (default: a soft glow behind everything) or none.
// look = a motion of its own for the images (and, for the looks that say so, the holders), in place of
// `motion`; the other layers stand still at their place:
//   idle    a slow breath and bob, looping (a boss waiting)
//   hit     a shake, a squash and a blink (a boss hit)
//   charge  a quick pulse with a tremble, looping (a boss gathering its attack)
//   attack  a wind-up, a lunge out bigger with a twist, and back (a boss attacking)
//   death   a swell, then a spin while it shrinks and fades away (a boss dying)
//   drift   holders too: a slow breath in size and light and a small sway, looping, with no move (fog
//           and clouds put on a ball or a moving cloud keep the place the game gives them)
//   pulse   flashes in and out twice (a warning)
//   transform  a flash behind, the picture spinning in from small, the holders popping (the cannon)
//   tap     a finger (the first image) comes in, taps its place and leaves while a ripple (the second image)
//           spreads from it and the glow, moved to the tapped place, swells with the press; looping. More
//           pairs of a finger and its ripple tap in turn after it, one round each (the glow stays on the first)
//   lifelost   holders too: the picture thumps; holder 6 fades, holder 5 rises and fades, holder 4 comes in
//              (a heart losing one life: the old count, "-1", the new count)
// end= still sets the end; without it the look's own length.
#pragma once

#include <string>
#include <vector>

#include "util/Manifest.h"

namespace content {

struct AnimLayer {
    std::string kind;  // "holder", "image", "particle", "sound"
    std::string name;  // the track's "filename"
    int index = 0;
    int parent = 0;
    bool explicitName = true;  // false for "@N" items
    bool placed = false;       // "=X,Y" given
    double x = 0, y = 0;
    double scale = 1;          // "*S"
    double rotation = 0;       // "~R": clockwise degrees
    double inPoint = 0.1;      // a sound track's moment ("=T")
};

// The decoration image every animation with deco=glow shows behind its layers.
inline constexpr const char* kAnimGlow = "ae_glow.png";

// The layers an "anim" entry lists (without the decoration), or false with a message.
bool animLayers(const Entry& e, std::vector<AnimLayer>* layers, std::string* error);
// The file names an entry makes: its name, and its "-iphone5" twin with twin=i5.
std::vector<std::string> animFileNames(const Entry& e);
// The JSON text of the file (tall: the "-iphone5" twin). `sizeOf` answers an image's size in points (0 × 0
// when unknown). Deterministic: the same entry gives the same bytes.
std::string animationJSON(const Entry& e, const std::vector<AnimLayer>& layers, bool tall,
                          const std::vector<const Entry*>& images);

}  // namespace content
