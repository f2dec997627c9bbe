// How a pop-up reports its answer to the layer that opened it. The opener sets itself as the pop-up's
// `par`; the pop-up's confirm and cancel handlers (`cbComfirm`, `cbCancel`) answer through
// `popLayerConfirm` / `popLayerCancel`. An opener of several kinds of pop-up tells them apart by class
// (dynamic_cast on the argument).
//
//   class HintLayer : public TopLayer { … PopLayerParentRef par; };
//   void HintLayer::cbComfirm(NSObject*) { popLayerConfirm(this, par); }
//
// A pop-up holds its opener weakly (`PopLayerParentRef`): the opener may go first (a scene change, a list
// cell scrolled away) while the pop-up is still showing, and the answer then reaches nobody.
#pragma once

#include <memory>

class CCNode;
class NSObject;

class PopLayerParent {
public:
    PopLayerParent() = default;
    // A copy is another opener with a life of its own.
    PopLayerParent(const PopLayerParent&) {}
    PopLayerParent& operator=(const PopLayerParent&) { return *this; }
    virtual ~PopLayerParent() = default;

    virtual void confirm(NSObject* popup) = 0;
    // Optional: the default ignores it.
    virtual void cancel(NSObject* popup) { (void)popup; }

private:
    friend class PopLayerParentRef;
    // Lives exactly as long as the opener: weak references watch it.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// The opener of a pop-up without keeping it alive: reads as nullptr once the opener is destroyed.
// Main thread, like the pop-ups.
class PopLayerParentRef {
public:
    PopLayerParentRef() = default;
    PopLayerParentRef(PopLayerParent* par) : par_(par), alive_(par ? par->alive_ : nullptr) {}

    PopLayerParent* get() const { return alive_.expired() ? nullptr : par_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    PopLayerParent* par_ = nullptr;
    std::weak_ptr<const bool> alive_;
};

// Which of the sound manager's button sounds a pop-up's answer plays.
enum class PopUpClick { First, Second };

// The answer of a pop-up: the button sound, the pop-up taken off its parent with clean-up (kept alive
// until the opener has been told), then `confirm` (or `cancel`) with the pop-up sent to `par` when it is
// set and its opener still exists (asked after the removal, and held for the call when it is an object).
// The pop-up is freed afterwards unless someone else holds it.
void popLayerConfirm(CCNode* popup, const PopLayerParentRef& par, PopUpClick click = PopUpClick::First);
void popLayerCancel(CCNode* popup, const PopLayerParentRef& par, PopUpClick click = PopUpClick::First);
