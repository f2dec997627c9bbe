#include "meta/zozedIAPSales.h"

#include "meta/FaceBook.h"
#include "meta/KXScoredb.h"
#include "support/NSString.h"
#include "support/SharedInstances.h"

namespace {
zozedIAPSales* gShared = nullptr;

zozedIAPSales::CallRecorder& callRecorder() {
    static zozedIAPSales::CallRecorder recorder;
    return recorder;
}

void record(const char* operation, const std::string& argument) {
    if (callRecorder()) callRecorder()(operation, argument);
}
}  // namespace

zozedIAPSales* zozedIAPSales::sharedInstance() {
    if (!gShared) {
        gShared = new zozedIAPSales();
        SharedInstances::registerReset("zozedIAPSales", 40, [] {
            zozedIAPSales* s = gShared;
            gShared = nullptr;
            if (s) s->release();
        });
    }
    return gShared;
}

void zozedIAPSales::setCallRecorder(CallRecorder recorder) { callRecorder() = std::move(recorder); }

void zozedIAPSales::setDelegate(zozedIAPSalesDelegate* delegate) {
    _delegate = delegate;
    auto* object = dynamic_cast<NSObject*>(delegate);
    record("setDelegate", !delegate ? std::string() : object ? object->className() : std::string("delegate"));
}

void zozedIAPSales::sale(const std::string& productId) {
    record("sale", productId);
    // No store channel: the player is not logged in, and its login pages do not exist here.
}

void zozedIAPSales::getAllScores(const std::string& userId) {
    record("getAllScores", userId);
    FaceBook::getSingleton()->myFbInfo()->setFBId(userId);
    Ref<KXScoredb> db(obelCreate<KXScoredb>());
    if (!db) return;
    // The application delegate hears the reply (the player's level records on the server, method 4).
    db->setDelegate(dynamic_cast<KXScoredbDelegate*>(_delegate));
    Ref<NSMutableDictionary> body(NSMutableDictionary::dictionary());
    body->setObject(NSString::stringWithString(userId), "i");
    db->asyncSendHttp(4, body.get());
}
