#include "meta/FaceBook.h"

#include "support/SharedInstances.h"

namespace {
FaceBook* gShared = nullptr;
}

FaceBook* FaceBook::getSingleton() {
    if (!gShared) {
        gShared = new FaceBook();
        gShared->init();
        SharedInstances::registerReset("FaceBook", 40, [] {
            FaceBook* f = gShared;
            gShared = nullptr;
            if (f) f->release();
        });
    }
    return gShared;
}

bool FaceBook::init() {
    _myFbInfo = obelCreate<FBInfo>();
    return _myFbInfo != nullptr;
}
