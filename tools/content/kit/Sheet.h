// Packs frames into one sprite-sheet texture and writes its property list in format 2 ("frame" "{{x,y},{w,h}}",
// "offset" "{0,0}", "rotated" NO, "sourceSize" "{w,h}", metadata "format" 2, "size", "textureFileName").
// Frames are placed on shelves, tallest first, then by name, so the same frames give the same sheet.
#pragma once

#include <string>
#include <vector>

#include "Art.h"

namespace content {

struct SheetFrame {
    std::string name;
    Picture picture;
};

struct PackedSheet {
    Picture texture;
    std::vector<uint8_t> plist;  // XML property list
};

// False when the frames do not fit in `maxSide` × `maxSide` pixels.
bool packSheet(std::vector<SheetFrame> frames, const std::string& textureFileName, int padding, int maxSide,
               PackedSheet* out, std::string* error);

}  // namespace content
