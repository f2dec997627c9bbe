#include "meta/zozedIAPSales.h"

#include "meta/FaceBook.h"
#include "meta/KXScoredb.h"
#include "support/NSString.h"
#include "support/SharedInstances.h"

namespace {
zozedIAPSales* gShared = nullptr;
}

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

void zozedIAPSales::getAllScores(const std::string& userId) {
    FaceBook::getSingleton()->myFbInfo()->setFBId(userId);
    Ref<KXScoredb> db(obelCreate<KXScoredb>());
    if (!db) return;
    // The application delegate hears the reply (none arrives from the least form of the score database).
    db->setDelegate(dynamic_cast<KXScoredbDelegate*>(_delegate));
    Ref<NSMutableDictionary> body(NSMutableDictionary::dictionary());
    body->setObject(NSString::stringWithString(userId), "i");
    db->asyncSendHttp(4, body.get());
}
