/*
 * Gives both answers of a pop-up one path, which differs only in the opener's method called at the
 * end.
 */
#include "app/PopLayerParent.h"

#include "app/SoundManager.h"
#include "nodes/CCNode.h"

namespace {

void answer(CCNode* popup, PopLayerParent* par, bool confirmed) {
    SoundManager::singleton()->menuClick();
    if (!popup) return;
    Ref<CCNode> keep(popup);  // its parent may hold the last reference
    // Comes before the opener is told, so its handler finds the pop-up already detached.
    popup->removeFromParentAndCleanup(true);
    if (!par) return;
    if (confirmed)
        par->confirm(popup);
    else
        par->cancel(popup);
}

}  // namespace

void popLayerConfirm(CCNode* popup, PopLayerParent* par) { answer(popup, par, true); }
void popLayerCancel(CCNode* popup, PopLayerParent* par) { answer(popup, par, false); }
