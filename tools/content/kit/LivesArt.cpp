/*
 * Refuses any name, leaving the output picture as it was.
 */
#include "LivesArt.h"

namespace content {

bool drawLivesArt(const std::string&, int, int, int, Picture*) { return false; }

}  // namespace content
