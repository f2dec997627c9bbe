// The hosts the play harness opens the house's pop-ups and the house-name input on until the house screen
// carries them: a plain sky, the pop-up added when the host enters (so the name input's text field comes
// on the overlay with the scene, not during the loading before it).
//
//   CCScene* s = harness::nameInputHostScene();              // --start name-input
//   CCScene* s = harness::housePopupHostScene("lock");       // --start house-popup:lock
#pragma once

#include <string>

class CCScene;

namespace harness {

// The name input without an opener, at z 100.
CCScene* nameInputHostScene();
// "open": the floor offer for 800 gold; "lock": the locked-floor notice; "ready": the ready bubble over the
// middle of the screen at full opacity. nullptr for another kind.
CCScene* housePopupHostScene(const std::string& kind);

}  // namespace harness
