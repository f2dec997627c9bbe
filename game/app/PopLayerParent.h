// How a pop-up reports its answer to the layer that opened it. The opener sets itself as the pop-up's
// `par` (not retained); the pop-up's confirm and cancel handlers (`cbComfirm`, `cbCancel`) answer through
// `popLayerConfirm` / `popLayerCancel`. An opener of several kinds of pop-up tells them apart by class
// (dynamic_cast on the argument).
//
//   void HintLayer::cbComfirm(NSObject*) { popLayerConfirm(this, par); }
#pragma once

class CCNode;
class NSObject;

class PopLayerParent {
public:
    virtual ~PopLayerParent() = default;
    virtual void confirm(NSObject* popup) = 0;
    // Optional: the default ignores it.
    virtual void cancel(NSObject* popup) { (void)popup; }
};

// The answer of a pop-up: the button sound, the pop-up taken off its parent with clean-up (kept alive
// until the opener has been told), then `confirm` (or `cancel`) with the pop-up sent to `par` when there
// is one. The pop-up is freed afterwards unless someone else holds it.
void popLayerConfirm(CCNode* popup, PopLayerParent* par);
void popLayerCancel(CCNode* popup, PopLayerParent* par);
