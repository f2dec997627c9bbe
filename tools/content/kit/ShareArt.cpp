/*
 * Claims no name, so drawNamed goes on to its later drawers.
 */
#include "ShareArt.h"

namespace content {

bool drawShareArt(const std::string&, int, int, int, Picture*) { return false; }

}  // namespace content
