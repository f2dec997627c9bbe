// Feeds arbitrary bytes to the pushed-message reply reader: it answers a message or nil, never throws,
// and a message keeps its bounds (delay 0 … 24 h and never NaN, at most 8 buttons, texts ≤ 4,096 bytes).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "KXPushMessage/KXPushMessageEngine.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        std::string reason;
        KXPushMessage* m = KXPushMessageEngine::parseReply(data, size, &reason);
        if (m) {
            if (std::isnan(m->delay) || m->delay < 0 || m->delay > KXPushMessageEngine::kMaxDelay) std::abort();
            if (m->buttons.size() > KXPushMessageEngine::kMaxButtons) std::abort();
            if (m->title && m->title->size() > KXPushMessageEngine::kMaxText) std::abort();
            if (m->message && m->message->size() > KXPushMessageEngine::kMaxText) std::abort();
            for (const auto& b : m->buttons)
                if (b.title.size() > KXPushMessageEngine::kMaxText || (b.url && b.url->size() > KXPushMessageEngine::kMaxText))
                    std::abort();
        } else if (reason.empty()) {
            std::abort();  // a refusal always says why
        }
    }
    SharedInstances::resetAll();
    return 0;
}
