// Feeds arbitrary bytes to the decoders of the lives, prop and settings records (keyed archives of the
// save file and of the user defaults), then works the decoded record. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>

#include "app/GameArchive.h"
#include "app/GamePropInfo.h"
#include "app/LastFailedInfo.h"
#include "app/LoginInfo.h"
#include "app/PropInfo.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        NSObject* o = GameArchive::unarchiveObject(data, size);
        if (auto* l = dynamic_cast<LifeInfo*>(o)) {
            l->comput();
            l->computePushDate();
            l->minusValue();
            l->addValue1();
            l->setUnlimited();
            l->comput();
        } else if (auto* p = dynamic_cast<PropInfo*>(o)) {
            for (int kind = -1; kind < 4; ++kind) {
                p->minusProp(kind);
                p->addProp3(kind);
            }
            p->minusRiseAgain();
            p->addRiseAgain3();
            if (p->lifeInfo()) p->lifeInfo()->comput();
        } else if (auto* f = dynamic_cast<LastFailedInfo*>(o)) {
            f->isEasyModeWithPack(f->pack_(), f->level_());
        } else if (auto* g = dynamic_cast<LoginInfo*>(o)) {
            LoginInfo::GetTomorrowDay(g->lastLoginDate_());
        } else if (auto* s = dynamic_cast<GamePropInfo*>(o)) {
            s->getSelectCount();
            s->getSelectArray();
            s->getMagicEffectTime();
        }
        if (o) GameArchive::archive(o);
    }
    SharedInstances::resetAll();
    return 0;
}
