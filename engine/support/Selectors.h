// Selectors: pointers to member functions of NSObject subclasses, compared with ==.
// Make one with the cast macros: `schedule_selector(MyLayer::tick)`, `callfunc_selector(MyNode::done)`.
// Blocks are std::function, copied when stored.
#pragma once

#include <cstdint>
#include <functional>

class NSObject;
class CCNode;

using SEL_SCHEDULE = void (NSObject::*)(float);             // timers and updates: (delta time)
using SEL_CallFunc = void (NSObject::*)();                  // no argument
using SEL_CallFuncN = void (NSObject::*)(CCNode*);          // the action's target
using SEL_CallFuncND = void (NSObject::*)(CCNode*, void*);  // the target and an opaque pointer
using SEL_CallFuncO = void (NSObject::*)(NSObject*);        // one object
using SEL_MenuHandler = void (NSObject::*)(NSObject*);      // the sender
using SEL_Notification = void (NSObject::*)(NSObject*);     // the notification
using SEL_Compare = intptr_t (NSObject::*)(NSObject*);      // sorting: answers 1 when the receiver ranks after

#define schedule_selector(_SELECTOR) static_cast<SEL_SCHEDULE>(&_SELECTOR)
#define callfunc_selector(_SELECTOR) static_cast<SEL_CallFunc>(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) static_cast<SEL_CallFuncN>(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) static_cast<SEL_CallFuncND>(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) static_cast<SEL_CallFuncO>(&_SELECTOR)
#define menu_selector(_SELECTOR) static_cast<SEL_MenuHandler>(&_SELECTOR)
#define notification_selector(_SELECTOR) static_cast<SEL_Notification>(&_SELECTOR)
#define compare_selector(_SELECTOR) static_cast<SEL_Compare>(&_SELECTOR)

// Blocks of the engine's APIs.
using ccTimerBlock = std::function<void(float)>;
using ccCallBlock = std::function<void()>;
using ccCallBlockN = std::function<void(CCNode*)>;
using ccCallBlockO = std::function<void(NSObject*)>;
