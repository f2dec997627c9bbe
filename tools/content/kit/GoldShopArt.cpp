/*
 * Declines whatever name it is given and writes no picture.
 */
#include "GoldShopArt.h"

namespace content {

bool drawGoldShopArt(const std::string&, int, int, int, Picture*) { return false; }

}  // namespace content
