// What a touch script does beyond touches in a harness run: its keys and text reach the focused text field
// through the view's window callbacks (the road of a window's own keyboard), and its `alert N` lines press
// button N of the alert showing on the overlay, numbered as the alert's delegate hears them (the cancel
// button, when there is one, is 0).
//
//   if (UIAlertView* a = harness::showingAlert()) ...;
//   std::string why;
//   if (!harness::pressShowingAlert(1, &why)) report(why);   // "no alert is showing", "no button 3 ..."
#pragma once

#include <string>

class UIAlertView;

namespace harness {

// The alert on top of the overlay that takes presses now (nil when none shows, or the last one is closing).
UIAlertView* showingAlert();
// Presses button `button` of the alert showing, as a tap on it would: its delegate and click handler hear
// the index, then the alert closes. False with the reason when no alert shows or it has no such button.
bool pressShowingAlert(int button, std::string* error);

}  // namespace harness
