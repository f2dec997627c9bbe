/*
 * Looks over the node trees the director draws, to find a node by class and tag, to count nodes
 * and to condense the stage into a signature that can be compared from one moment to the next. The
 * searches and the counting start from the same list of roots, so a transition's scenes and the
 * overlay are covered alike. Beside this it records which notifications of a chosen set were
 * posted, and scans the running executable for a class name.
 */
#include "harness/StageWatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <typeinfo>

#include "director/CCDirector.h"
#include "nodes/CCNode.h"
#include "nodes/CCScene.h"
#include "support/CCArray.h"
#include "support/NSNotificationCenter.h"
#include "transitions/CCTransition.h"

namespace harness {
namespace {

// Visits a parent before its children. The callable is passed down by reference, so state it
// captures, such as a counter, is shared over the whole tree.
template <class F>
void eachNode(CCNode* node, F&& f) {
    f(node);
    if (CCArray* children = node->children())
        for (NSObject* child : *children) eachNode(static_cast<CCNode*>(child), f);
}

// Depth first, stopping at the first node `f` accepts.
template <class F>
CCNode* firstNode(CCNode* node, F&& f) {
    if (f(node)) return node;
    if (CCArray* children = node->children())
        for (NSObject* child : *children)
            if (CCNode* found = firstNode(static_cast<CCNode*>(child), f)) return found;
    return nullptr;
}

}  // namespace

CCNode* overlayRoot(CCDirector* director) { return director ? director->notificationNode() : nullptr; }

// The order matters to findNode, which returns the first match: a node in the running scene wins
// over one of the same class on the overlay.
std::vector<CCNode*> stageRoots(CCDirector* director) {
    std::vector<CCNode*> roots;
    if (!director) return roots;
    if (CCScene* running = director->runningScene()) {
        roots.push_back(running);
        // A transition draws the two scenes it holds without making them its children.
        if (auto* t = dynamic_cast<CCTransitionScene*>(running)) {
            if (t->inScene()) roots.push_back(t->inScene());
            if (t->outScene()) roots.push_back(t->outScene());
        }
    }
    if (CCNode* overlay = overlayRoot(director)) roots.push_back(overlay);
    return roots;
}

// The node must not be null, as typeid then throws. The returned reference stays valid when later
// names are added, because an unordered_map does not move its elements on a rehash.
const std::string& StageWatch::classNameOf(CCNode* node) {
    const std::type_index type(typeid(*node));
    auto it = _names.find(type);
    if (it == _names.end()) it = _names.emplace(type, node->className()).first;
    return it->second;
}

CCNode* StageWatch::findNode(CCDirector* director, const std::string& className, std::optional<int32_t> tag) {
    for (CCNode* root : stageRoots(director))
        if (CCNode* n = firstNode(root, [&](CCNode* node) {
                // The cheap tag comparison comes first, so the class name is looked up only for
                // nodes whose tag fits; without a tag, each visited node's class is compared.
                return (!tag || node->tag() == *tag) && classNameOf(node) == className;
            }))
            return n;
    return nullptr;
}

long StageWatch::countNodes(CCNode* root) {
    long n = 0;
    if (root) eachNode(root, [&](CCNode*) { ++n; });
    return n;
}

// With a null director the signature still compares: the given state, no scene, "no overlay" and 0
// nodes.
StageWatch::Signature StageWatch::signature(CCDirector* director, int32_t gameState) {
    Signature s;
    s.state = gameState;
    if (CCScene* running = director ? director->runningScene() : nullptr) {
        s.scene = running;
        s.sceneClass = classNameOf(running);
    }
    s.overlay = describeOverlay(director);
    for (CCNode* root : stageRoots(director)) s.nodes += countNodes(root);
    return s;
}

// Hidden children are listed too, so "none" means an overlay without children, not one whose
// children are all hidden.
std::string describeOverlay(CCDirector* director) {
    CCNode* overlay = overlayRoot(director);
    if (!overlay) return "no overlay";
    std::string out;
    if (CCArray* children = overlay->children())
        for (NSObject* o : *children) {
            auto* child = static_cast<CCNode*>(o);
            if (!out.empty()) out += ", ";
            out += child->className();
            if (!child->visible()) out += "(hidden)";
        }
    return out.empty() ? "none" : out;
}

NotificationWatch::NotificationWatch(std::set<std::string> names) : _names(std::move(names)) {
    if (_names.empty()) return;
    // One registration serves the whole set, as the block filters by name itself. The block
    // captures this, so the observer must be removed before the object goes away.
    _observer = NSNotificationCenter::defaultCenter()->addObserverForName("", nullptr, [this](NSNotification* n) {
        if (_names.count(n->name())) _posted.insert(n->name());
    });
}

NotificationWatch::~NotificationWatch() {
    if (_observer) NSNotificationCenter::defaultCenter()->removeObserver(_observer);
}

// Each name is scanned for once and its answer kept, failures included. For "HelpLifeLayer", 13
// letters long, the bytes searched for are "13HelpLifeLayer".
bool programHasClass(const std::string& className) {
    static std::map<std::string, bool> known;
    if (auto it = known.find(className); it != known.end()) return it->second;
    // A polymorphic class keeps its type's name in the program: "<length><name>" ended by a NUL (a global
    // class), by 'E' (a class in a namespace) or by 'I' (a template). (What comes before it may be a digit:
    // the unnamed namespace's name ends in one.)
    const std::string needle = std::to_string(className.size()) + className;
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return known[className] = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return known[className] = true;
    }
    // Read in pieces that overlap by the needle and the byte after it, up to a size no program of ours comes
    // near.
    constexpr std::size_t kPiece = 4u << 20;
    // The cast comes before the shift because 4 << 30 does not fit a 32-bit int.
    constexpr off_t kMaxBytes = off_t(4) << 30;
    // A match needs the needle and the byte after it, 16 bytes for "13HelpLifeLayer". Carrying
    // that many over lets a match cut by the end of one piece be seen whole in the next.
    const std::size_t keep = needle.size() + 1;
    std::vector<char> buf(kPiece + keep + 1);
    std::size_t held = 0;  // bytes kept from the previous piece
    bool found = false, readError = false;
    off_t total = 0;
    while (!found && total < kMaxBytes) {
        const ssize_t n = ::read(fd, buf.data() + held, kPiece);
        if (n < 0) {
            readError = true;
            break;
        }
        if (n == 0) break;
        total += n;
        const std::size_t size = held + static_cast<std::size_t>(n);
        // The strict comparison keeps the byte after the needle inside the data read so far; a
        // needle ending exactly at the end waits for the next piece.
        for (std::size_t at = 0; !found && at + needle.size() < size;) {
            const void* hit = std::memchr(buf.data() + at, needle[0], size - needle.size() - at);
            if (!hit) break;
            const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(hit) - buf.data());
            const char after = buf[i + needle.size()];
            found = std::memcmp(buf.data() + i, needle.data(), needle.size()) == 0 &&
                    (after == '\0' || after == 'E' || after == 'I');
            // Resumes one byte after the hit, not after the needle's length: in "113HelpLifeLayer"
            // the first 1 fails and the second one matches.
            at = i + 1;
        }
        // After a short read there may be fewer bytes than keep; all of them are then held and the
        // next read is appended. The ranges can overlap, hence memmove.
        held = std::min(keep, size);
        std::memmove(buf.data(), buf.data() + size - held, held);
    }
    ::close(fd);
    // A read error counts as present, while a scan that reaches the end or the size limit without
    // a match answers false.
    return known[className] = found || readError;
}

}  // namespace harness
