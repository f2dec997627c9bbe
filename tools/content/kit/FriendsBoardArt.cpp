/*
 * Takes no picture name: it returns false and leaves the output untouched.
 */
#include "FriendsBoardArt.h"

namespace content {

bool drawFriendsBoardArt(const std::string&, int, int, int, Picture*) { return false; }

}  // namespace content
