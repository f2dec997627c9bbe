#include "ui/PopLayerParent.h"

#include "app/SoundManager.h"
#include "nodes/CCNode.h"

namespace {

void answer(CCNode* popup, const PopLayerParentRef& par, bool confirmed, PopUpClick click) {
    if (click == PopUpClick::Second)
        SoundManager::singleton()->menuClick2();
    else
        SoundManager::singleton()->menuClick();
    if (!popup) return;
    Ref<CCNode> keep(popup);  // its parent may hold the last reference
    popup->removeFromParentAndCleanup(true);
    // Asked only now: the removal may have taken the opener with it.
    PopLayerParent* opener = par.get();
    if (!opener) return;
    Ref<NSObject> holdOpener(dynamic_cast<NSObject*>(opener));
    if (confirmed)
        opener->confirm(popup);
    else
        opener->cancel(popup);
}

}  // namespace

void popLayerConfirm(CCNode* popup, const PopLayerParentRef& par, PopUpClick click) {
    answer(popup, par, true, click);
}
void popLayerCancel(CCNode* popup, const PopLayerParentRef& par, PopUpClick click) {
    answer(popup, par, false, click);
}
