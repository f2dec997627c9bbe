// Feeds arbitrary bytes to the bulletin loader's reading of a deciphered answer: the records fit to show,
// the redeem permission of method 5, and the panel's line-break rule on every text kept. Nothing may crash,
// hang or leak, and whatever the bytes, every record kept is a dictionary with integer "m", "t" and "id",
// text "title" and "content" within their caps, and "p" absent or a dictionary; the permission is -1, 0 or
// 1; a text with line breaks put in is never longer than before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "meta/BulletinLayer.h"
#include "meta/BulletinLoadingLayer.h"
#include "support/NSArray.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/NSObject.h"
#include "support/NSString.h"
#include "support/SharedInstances.h"

namespace {

const std::string* textOf(NSDictionary* d, const char* key) {
    auto* s = dynamic_cast<NSString*>(d->objectForKey(key));
    return s ? &s->str() : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        int skipped = -1;
        NSMutableArray* records = BulletinLoadingLayer::readBulletins(text, &skipped);
        if (!records || skipped < 0) std::abort();
        for (NSObject* o : *records) {
            auto* d = dynamic_cast<NSDictionary*>(o);
            if (!d) std::abort();
            for (const char* key : {"m", "t", "id"})
                if (!dynamic_cast<NSNumber*>(d->objectForKey(key))) std::abort();
            const std::string* title = textOf(d, "title");
            const std::string* content = textOf(d, "content");
            if (!title || !content) std::abort();
            if (title->size() > BulletinLoadingLayer::kMaxTitleBytes) std::abort();
            if (content->size() > BulletinLoadingLayer::kMaxContentBytes) std::abort();
            NSObject* p = d->objectForKey("p");
            if (p && !dynamic_cast<NSDictionary*>(p)) std::abort();
            if (BulletinLayer::withLineBreaks(*content).size() > content->size()) std::abort();
        }
        const int permission = BulletinLoadingLayer::readRedeemPermission(text);
        if (permission < -1 || permission > 1) std::abort();
        if (BulletinLayer::withLineBreaks(std::string(text)).size() > size) std::abort();
    }
    AutoreleasePool cleanup;
    SharedInstances::resetAll();
    return 0;
}
