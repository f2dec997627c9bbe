// What a harness run watches on the stage: the running scene (and, during a transition, the scenes it
// shows), then the overlay (the director's notification node, drawn above every scene). Nodes are named by
// the object model's runtime class names, the same names `scene=` compares, so a new screen needs no
// harness change to be reached.
//
//   harness::StageWatch watch;
//   watch.findNode(director, "HelpLifeLayer", std::nullopt);   // the first such node, or nullptr
//   watch.signature(director, gameState);                       // what the stall check compares
//   harness::NotificationWatch posted({"GameWinNotification"}); // names posted so far (install first)
//   harness::programHasClass("HelpLifeLayer");                  // false: warn, it may still come
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

class CCDirector;
class CCNode;
class NSObject;

namespace harness {

// The roots of the stage in drawing order: the running scene, the scenes a running transition shows
// (incoming, outgoing), the overlay. Absent ones are left out.
std::vector<CCNode*> stageRoots(CCDirector* director);
// The overlay's root node (nullptr when no overlay is installed).
CCNode* overlayRoot(CCDirector* director);

class StageWatch {
public:
    // The first node, in drawing order of the stage's roots (depth first), whose class is `className` and,
    // when given, whose tag is `tag`.
    CCNode* findNode(CCDirector* director, const std::string& className, std::optional<int32_t> tag);

    // What a stall is measured on: the game state, the running scene (object and class), what the overlay
    // shows (its direct children's classes and visibility) and the number of nodes on the stage.
    struct Signature {
        int32_t state = -1;
        const void* scene = nullptr;
        std::string sceneClass;
        std::string overlay;
        long nodes = 0;
        bool operator==(const Signature& o) const {
            return state == o.state && scene == o.scene && sceneClass == o.sceneClass && overlay == o.overlay &&
                   nodes == o.nodes;
        }
    };
    Signature signature(CCDirector* director, int32_t gameState);

    // Nodes under a root, the root included.
    static long countNodes(CCNode* root);

private:
    // Class names by the type of the node: demangling once per type, not once per node and frame.
    const std::string& classNameOf(CCNode* node);
    std::unordered_map<std::type_index, std::string> _names;
};

// A text of what the overlay shows, one entry a child: "UIAlertView" (or "UIAlertView(hidden)"), joined
// by ", "; "none" when the overlay shows nothing, "no overlay" without one.
std::string describeOverlay(CCDirector* director);

// The names of notifications, of a set asked for, that were posted since it was installed.
class NotificationWatch {
public:
    explicit NotificationWatch(std::set<std::string> names);
    ~NotificationWatch();
    NotificationWatch(const NotificationWatch&) = delete;
    NotificationWatch& operator=(const NotificationWatch&) = delete;
    bool posted(const std::string& name) const { return _posted.count(name) != 0; }

private:
    std::set<std::string> _names, _posted;
    NSObject* _observer = nullptr;  // the centre keeps the registration
};

// Whether a polymorphic class of that name (global or in a namespace) is part of this program: its
// type's name is looked for in the program file. Answers true when the file cannot be read (nothing to
// warn about then).
bool programHasClass(const std::string& className);

}  // namespace harness
