// Leaving a screen by a route the program hands in. The screens below the program never name each
// other's scenes: a route (a maker the program installs) answers the destination. A route that is missing
// (a test or tool that installed none) or that answered no scene is logged in the screen's words, and the
// screen stays where it is, so a dead button is never silent.
//
//   if (CCScene* next = routedScene(routes().bigMap ? routes().bigMap(false, 0) : nullptr, "MenuScene",
//                                   "the world map"))
//       CCDirector::sharedDirector()->replaceScene(next);
#pragma once

class CCScene;

// `next` when there is one; else nil, with "<screen>: no way to <where>" in the log.
CCScene* routedScene(CCScene* next, const char* screen, const char* where);

// Replaces the running scene with `next` (checked as routedScene does). True when the scene changes.
bool leaveByRoute(CCScene* next, const char* screen, const char* where);
