// The pictures of the level modes and their effects: the time-limit dial ("biaopan_h.png", swept by the
// game as a radial progress), the warning's red screen edge ("danger_kuang.png"), the fire cannon's charge
// bar, its gold ring and the glowing base shown while it erupts ("dpxl_xulitiao.png", "dpxl_huangquan.png",
// "dpxl_dapaodi.png"), the cannon's fire bullet ("im22_0.png"), the big bomb's flash ("bombpic.png") and
// the small bomb's burst in 17 frames ("boom-1.png" … "boom-17.png"); and the bosses: five creatures, one
// per kind of attack ("guoguantj_boss1.png" … "5": the spinning top that turns the gun, the cannon-hatted
// one that slows the shots, the fog ghost, the ice one and the storm cloud), their icons
// ("boss_tubiao1.png" … "5"), the life bar's fill and its trough ("boss_xuetiao_s.png", "moshilan.png"),
// the flash of the second boss's hat cannon ("boss_maozi_s.png") and a frost band ("boss2_body.png"). No picture carries
// a word: the game writes the time and the numbers over them.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawModeArt(const std::string& name, int width, int height, int scale, Picture* out);
// The bosses' part of it (ModeBossArt.cpp): the bosses, their icons, life bar, cannon flash and frost band.
bool drawModeBossArt(const std::string& name, int width, int height, int scale, Picture* out);

}  // namespace content
