// Stand-in ball art drawn in code, for the tools and tests that run without the content kit's sheets:
// every frame the ball sprites name (roll frames "%d_%d.png", faces "mb%d.png", overlays and their
// animation frames "im%d_%d.png", the ice shell "im16_0.png", "rainbow.png", "freshShadow.png", "shadow.png",
// "touying.png") in one atlas texture added to the sprite-frame cache, the single images ("im22_0.png",
// "xe.png", "im18_0.png") as files of the bundle folder, the two highlights as members of its "image.ar", and the two
// same-colour-clear particle descriptions "sccpointed.plist" and "sccpointed2.plist".
//
//   std::string error;
//   if (!BallStandInArt::install(bundleDir, &error)) ...   // needs a current GL context
//
// A roll frame shows a ball of its colour with a dark band turned by 3 degrees per frame, so rolling can be
// seen; overlays are rings with one spoke per code unit (code mod 8, plus one).
#pragma once

#include <string>

namespace BallStandInArt {

// Writes the files into `bundleDir` (which becomes nothing else: the caller points the file lookup there)
// and adds the frames to the shared sprite-frame cache. False with a reason when a file cannot be written.
bool install(const std::string& bundleDir, std::string* error);

// The stand-in display colour of a ball colour 1 to 7 (grey otherwise), as 0xRRGGBB.
unsigned int colorOf(int color);

}  // namespace BallStandInArt
