// How a pop-up reports its answer to the layer that opened it. The opener sets itself as the pop-up's
// `par` (not retained); the pop-up's confirm and cancel handlers remove the pop-up, then send
// `confirm(popup)` or `cancel(popup)`. An opener of several kinds of pop-up tells them apart by class
// (dynamic_cast on the argument).
#pragma once

class NSObject;

class PopLayerParent {
public:
    virtual ~PopLayerParent() = default;
    virtual void confirm(NSObject* popup) = 0;
    // Optional: a pop-up that can be cancelled sends it; the default ignores it.
    virtual void cancel(NSObject* popup) { (void)popup; }
};
