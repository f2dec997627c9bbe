// A text picture of a node tree, one node a line, indented by depth, children in drawing order (z, then
// order of arrival): class, tag, z, position, anchor, scale, rotation, opacity, visibility, the texture's
// file name and rectangle of a sprite, and the text of a label. Numbers are written with two decimals
// (never "-0.00"), so two runs that place the same nodes give the same bytes.
//
//   std::string text = harness::dumpNodeTree(CCDirector::sharedDirector()->runningScene());
//   std::string stage = harness::dumpStageTree(CCDirector::sharedDirector());   // the overlay after it
#pragma once

#include <string>

class CCDirector;
class CCNode;

namespace harness {

std::string dumpNodeTree(CCNode* root);
// The running scene's tree, then the overlay's root (the director's notification node) and what it shows,
// when one is installed.
std::string dumpStageTree(CCDirector* director);
// The one line of a node (no indentation, no newline).
std::string describeNode(CCNode* node);
// A number with two decimals; "-0.00" is written "0.00".
std::string fixed2(double v);

}  // namespace harness
