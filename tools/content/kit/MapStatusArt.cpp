/*
 * Claims no name and leaves *out untouched, so drawNamed moves on to its next drawer.
 */
#include "MapStatusArt.h"

#include "Draw.h"

namespace content {

bool drawMapStatusArt(const std::string& name, int w, int h, int scale, Picture* out) {
    (void)name, (void)w, (void)h, (void)scale, (void)out;
    return false;
}

}  // namespace content
