// Feeds arbitrary bytes to the leaderboard's reading of a score-database answer (method 3) as a deciphered
// reply, then stores the ranking and reads it back as the leaderboard does. Nothing may crash, hang or leak,
// and whatever the bytes, the ranking holds only entries with a text id and a score in the int range,
// highest score first, ranked 1, 2, 3 … in that order.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "meta/FaceBook.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/NSObject.h"
#include "support/NSString.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        NSData* reply = NSData::dataWithBytes(data, size);
        NSMutableArray* entries = FaceBook::rankEntriesOfAnswer(reply);
        if (entries) {
            long long previous = LLONG_MAX;
            for (NSObject* o : *entries) {
                auto* d = dynamic_cast<NSDictionary*>(o);
                if (!d || !dynamic_cast<NSString*>(d->objectForKey("i"))) std::abort();
                auto* c = dynamic_cast<NSNumber*>(d->objectForKey("c"));
                if (!c || c->longLongValue() < INT_MIN || c->longLongValue() > INT_MAX) std::abort();
                if (c->longLongValue() > previous) std::abort();
                previous = c->longLongValue();
            }
            FaceBook* fb = FaceBook::getSingleton();
            fb->rankInfo()->setObject(entries, "7");
            NSArray* ranking = fb->getRankArrayWithLevel(7);
            if (!ranking || ranking->count() != entries->count()) std::abort();
            int rank = 0;
            for (NSObject* o : *ranking) {
                auto* p = dynamic_cast<PassFriendInfo*>(o);
                if (!p || p->rank() != ++rank) std::abort();
            }
        }
    }
    AutoreleasePool cleanup;
    SharedInstances::resetAll();
    return 0;
}
