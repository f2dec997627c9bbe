/*
 * Claims no name, so drawNamed goes on to its later drawers.
 */
#include "StoreArt.h"

namespace content {

bool drawStoreArt(const std::string&, int, int, int, Picture*) { return false; }

}  // namespace content
