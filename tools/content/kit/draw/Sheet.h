// Packs frames into one sprite-sheet texture and writes its property list in format 2 ("frame" "{{x,y},{w,h}}",
// "offset" "{0,0}", "rotated" NO, "sourceSize" "{w,h}", metadata "format" 2, "size", "textureFileName").
// Frames are placed on shelves, tallest first, then by name, so the same frames give the same sheet.
#pragma once

#include <string>
#include <vector>

#include "draw/Picture.h"

namespace content {

struct SheetFrame {
    std::string name;
    Picture picture;
    // Pixels around the picture that belong to no frame (its edges repeated, see withEdges): the frame's
    // rectangle in the sheet leaves them out.
    int border = 0;
};

// The picture with its edge pixels repeated `border` times on every side. A frame packed with such edges
// samples, when the texture is filtered, as the picture alone in a texture of its own clamped at its edges.
Picture withEdges(const Picture& picture, int border);

struct PackedSheet {
    Picture texture;
    std::vector<uint8_t> plist;  // XML property list
};

// False when the frames do not fit in `maxSide` × `maxSide` pixels.
bool packSheet(std::vector<SheetFrame> frames, const std::string& textureFileName, int padding, int maxSide,
               PackedSheet* out, std::string* error);

// Several sheets whose frames share one texture: each sheet's property list holds its own frames and names
// `textureFileName`, so the game draws frames of all of them in one call. Frame names must differ across
// the sheets. The texture is as wide as a power of two; its height is a power of two too unless
// `compactHeight`, then only a multiple of 4 (textures need not be powers of two on GL ES 2.0; frames of
// the same size leave no room for a smaller power of two).
struct SheetGroup {
    std::string name;
    std::vector<SheetFrame> frames;
};
struct PackedGroup {
    Picture texture;
    std::vector<std::vector<uint8_t>> plists;  // one per sheet, in the order given
};
bool packSheets(std::vector<SheetGroup> sheets, const std::string& textureFileName, int padding, int maxSide,
                bool compactHeight, PackedGroup* out, std::string* error);

}  // namespace content
