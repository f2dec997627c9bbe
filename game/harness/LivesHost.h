// The host the play harness opens the lives pop-up on until the level grid carries the lives counter: a
// plain sky with the counter in its corner, whose heart is activated at once, so the pop-up shows as the
// counter opens it (no timer of its own, refreshed by the counter).
//
//   CCScene* s = harness::livesHostScene();     // --start lives
#pragma once

class CCScene;

namespace harness {

CCScene* livesHostScene();

}  // namespace harness
