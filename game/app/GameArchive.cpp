/*
 * Wraps the keyed archiver for the game's records. Both directions register the classes first, so
 * callers need no setup call, and both turn failure into an empty or null result.
 */
#include "GameArchive.h"

#include <mutex>

#include "GamePropInfo.h"
#include "GameSaveInfos.h"
#include "LastFailedInfo.h"
#include "LifeInfo.h"
#include "PropInfo.h"
#include "LoginInfo.h"
#include "support/NSData.h"
#include "support/NSKeyedArchiver.h"

namespace GameArchive {

// call_once makes later calls do nothing and lets threads that arrive together wait for the first.
// A new archivable record class has to be added to this list.
void registerClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        NSKeyedArchiver::registerClass<GamePropInfo>("GamePropInfo");
        NSKeyedArchiver::registerClass<LastFailedInfo>("LastFailedInfo");
        NSKeyedArchiver::registerClass<LoginInfo>("LoginInfo");
        NSKeyedArchiver::registerClass<LifeInfo>("LifeInfo");
        NSKeyedArchiver::registerClass<PropInfo>("PropInfo");
        NSKeyedArchiver::registerClass<AchievementInfo>("AchievementInfo");
        NSKeyedArchiver::registerClass<GameSaveInfos>("GameSaveInfos");
    });
}

std::vector<uint8_t> archive(NSObject* root) {
    registerClasses();
    NSData* d = NSKeyedArchiver::archivedDataWithRootObject(root);
    return d ? d->vector() : std::vector<uint8_t>();
}

NSObject* unarchiveObject(const uint8_t* bytes, std::size_t length) {
    registerClasses();
    // An empty vector may hand over a null pointer, so both cases end here.
    if (!bytes || length == 0) return nullptr;
    return NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes, length);
}

}  // namespace GameArchive
