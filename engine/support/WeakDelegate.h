// A delegate held without keeping it alive. A delegate that is an object of the object model reads as
// nullptr from the moment it is freed; one that is no object (a plain interface whose owner keeps it alive)
// is answered as it was given.
//
//   WeakDelegate<UIAlertViewDelegate> _delegate;
//   _delegate = delegate;                              // setDelegate
//   if (UIAlertViewDelegate* d = _delegate.get()) d->alertViewClickedButtonAtIndex(this, index);
#pragma once

#include "support/NSObject.h"

template <class D>
class WeakDelegate {
public:
    WeakDelegate& operator=(D* delegate) {
        _delegate = delegate;
        NSObject* object = dynamic_cast<NSObject*>(delegate);
        _isObject = object != nullptr;
        _object = object;
        return *this;
    }

    // The delegate, or nullptr when there is none or it was an object that has been freed.
    D* get() const { return _isObject && !_object ? nullptr : _delegate; }
    // The delegate as an object while it lives; nullptr for none, a freed one or one that is no object.
    NSObject* object() const { return _object.get(); }

private:
    D* _delegate = nullptr;
    WeakRef<NSObject> _object;
    bool _isObject = false;
};
