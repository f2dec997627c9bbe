/*
 * Finds the alert that a scripted press should reach and presses one of its buttons by index. Each
 * way the press can fail becomes a message, which a caller may decline by passing a null error.
 */
#include "harness/ScriptedInput.h"

#include <vector>

#include "overlay/OverlayRoot.h"
#include "overlay/UIAlertView.h"

namespace harness {

UIAlertView* showingAlert() {
    OverlayRoot* overlay = OverlayRoot::currentOverlay();
    if (!overlay) return nullptr;
    const std::vector<UIView*> views = overlay->subviews();
    // Walks from the last subview to the first, so of two modal, visible alerts the later one is
    // chosen.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (auto* alert = dynamic_cast<UIAlertView*>(*it); alert && alert->isModal() && alert->visible()) return alert;
    return nullptr;
}

bool pressShowingAlert(int button, std::string* error) {
    UIAlertView* alert = showingAlert();
    if (!alert) {
        if (error) *error = "no alert is showing";
        return false;
    }
    // Keeps the alert alive through the press, since its title is still read afterwards when the
    // press is refused.
    Ref<UIAlertView> keep(alert);
    if (button < 0 || button >= alert->numberOfButtons()) {
        if (error) {
            std::string titles;
            for (const std::string& t : alert->buttonTitles()) titles += (titles.empty() ? "\"" : ", \"") + t + "\"";
            *error = "the alert \"" + alert->title() + "\" has no button " + std::to_string(button) + " (its buttons, from 0: " +
                     titles + ")";
        }
        return false;
    }
    if (alert->pressButtonAtIndex(button)) return true;
    if (error) *error = "the alert \"" + alert->title() + "\" took no press";
    return false;
}

}  // namespace harness
