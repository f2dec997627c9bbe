// Feeds arbitrary text to the reader of save dumps (the JSON of `savetool dump`, read back by --save and
// `savetool load`), then uses a record it accepts the way the game does and archives it as a save would.
// Nothing may crash, hang or leak; a refusal always says where.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/GameArchive.h"
#include "app/GameSaveInfos.h"
#include "app/SaveLoad.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        GameArchive::registerClasses();
        SaveLoad::Result r = SaveLoad::read(std::string_view(reinterpret_cast<const char*>(data), size));
        if (r.ok != (r.record != nullptr) || (!r.ok && r.error.empty())) std::abort();
        if (GameSaveInfos* s = r.record) {
            s->getTotalStars();
            s->levelIsLockPack(2, 6);
            s->isGetPackAllStarsWithPack(1);
            s->clothesCurrentWearing(1);
            s->propInfo()->lifeInfo()->comput();
            s->updateApp();
            if (GameArchive::archive(s).empty()) std::abort();
        }
    }
    SharedInstances::resetAll();
    return 0;
}
