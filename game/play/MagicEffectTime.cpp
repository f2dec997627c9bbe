// The time a magic ball's effect lasts: the start props chosen for the level decide (20 s, or 25 s with
// the longer-magic prop).
#include "app/GamePropInfo.h"
#include "app/MorvantSettingEngine.h"
#include "play/ObelNode.h"

float obelMagicEffectTime() {
    GamePropInfo* props = MorvantSettingEngine::sharedEngine()->gamePropInfo();
    return props ? props->getMagicEffectTime() : 20.0f;
}
