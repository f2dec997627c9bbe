/*
 * Writes a node tree as indented text that can be compared between runs. Both dump functions lead
 * to one recursive walk, which writes a node's line and then its children in drawing order. The
 * line is built from the node's own fields, with extra parts for nodes that have an opacity, a
 * texture or a text. Nothing in the tree is changed.
 */
#include "harness/NodeTreeDump.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "director/CCDirector.h"
#include "labels/CCLabelProtocol.h"
#include "nodes/CCScene.h"
#include "nodes/CCNode.h"
#include "nodes/CCNodeRGBA.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"

namespace harness {
namespace {

// Escapes quotes, backslashes and control characters, so a text with line breaks still takes one
// line; a tab becomes \x09. The unsigned char keeps bytes from 0x80 up out of the control range,
// so UTF-8 text passes unchanged.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The texture cache's key of a texture ("" when it is not in the cache).
std::string textureKey(CCTexture2D* texture) {
    if (!texture) return {};
    // The cache is keyed by name, so finding a texture's name means comparing pointers entry by
    // entry.
    for (const auto& [key, t] : CCTextureCache::sharedTextureCache()->textures())
        if (t.get() == texture) return key;
    return {};
}

// Children in drawing order: by z, ties in the order they were added.
std::vector<CCNode*> drawingOrder(CCNode* node) {
    std::vector<CCNode*> out;
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i) out.push_back(static_cast<CCNode*>(c->objectAtIndex(i)));
    // Sorts a copy of the list and leaves the node's children as they are. The sort must be
    // stable: with z values 1, 0, 1 the two nodes at 1 keep their order of adding.
    std::stable_sort(out.begin(), out.end(), [](CCNode* a, CCNode* b) { return a->zOrder() < b->zOrder(); });
    return out;
}

void dump(CCNode* node, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += describeNode(node);
    out += '\n';
    for (CCNode* child : drawingOrder(node)) dump(child, depth + 1, out);
}

}  // namespace

std::string fixed2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    // A small negative such as -0.001 rounds to "-0.00", which would differ from a plain zero in a
    // comparison.
    if (s == "-0.00") s = "0.00";
    return s;
}

// The node must not be null. Parts that depend on the class are found by dynamic_cast, so a
// subclass gets them too.
std::string describeNode(CCNode* n) {
    std::string s = n->className();
    s += " tag=" + std::to_string(n->tag());
    s += " z=" + std::to_string(n->zOrder());
    s += " pos=(" + fixed2(n->position().x) + "," + fixed2(n->position().y) + ")";
    s += " anchor=(" + fixed2(n->anchorPoint().x) + "," + fixed2(n->anchorPoint().y) + ")";
    s += " scale=(" + fixed2(n->scaleX()) + "," + fixed2(n->scaleY()) + ")";
    // Tested before rounding, so a rotation of 0.001 still prints as rot=0.00.
    if (n->rotation() != 0) s += " rot=" + fixed2(n->rotation());
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(n)) s += " opacity=" + std::to_string(rgba->opacity());
    s += n->visible() ? " visible" : " hidden";
    if (auto* sprite = dynamic_cast<CCSprite*>(n)) {
        const std::string key = textureKey(sprite->texture());
        const CGRect r = sprite->textureRect();
        s += " texture=" + quoted(key);
        s += " rect=(" + fixed2(r.origin.x) + "," + fixed2(r.origin.y) + "," + fixed2(r.size.width) + "," +
             fixed2(r.size.height) + ")";
    }
    if (auto* label = dynamic_cast<CCLabelProtocol*>(n)) s += " text=" + quoted(label->string());
    return s;
}

std::string dumpNodeTree(CCNode* root) {
    std::string out;
    if (root) dump(root, 0, out);
    return out;
}

std::string dumpStageTree(CCDirector* director) {
    if (!director) return {};
    std::string out = dumpNodeTree(director->runningScene());
    // The overlay starts at depth 0 as a second root, not as a child of the scene. It is written
    // even when no scene is running.
    if (CCNode* overlay = director->notificationNode()) dump(overlay, 0, out);
    return out;
}

}  // namespace harness
