/*
 * Answers false for any name without touching the output picture.
 */
#include "FriendsPopupArt.h"

namespace content {

bool drawFriendsPopupArt(const std::string&, int, int, int, Picture*) { return false; }

}  // namespace content
