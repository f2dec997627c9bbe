/*
 * Both functions pass the destination through one check, so a missing scene is logged once and
 * never reaches the director.
 */
#include "ui/SceneRoute.h"

#include "platform/SystemLog.h"
#include "director/CCDirector.h"

CCScene* routedScene(CCScene* next, const char* screen, const char* where) {
    if (!next) platform::systemLogf("%s: no way to %s", screen, where);
    return next;
}

bool leaveByRoute(CCScene* next, const char* screen, const char* where) {
    if (!routedScene(next, screen, where)) return false;
    CCDirector::sharedDirector()->replaceScene(next);
    return true;
}
