// Feeds arbitrary bytes to the readers of a saved level's board pieces: the "{x, y}" point text, a balloon's
// saved dictionary (a property list), and the keyed archives of a bonus drop and a cloud. What decodes is
// used and archived again; nothing may crash, hang or leak, and a point that reads back must be finite.
// Runs on a headless GL context made once.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ArchiveExtensions.h"
#include "math/CGGeometry.h"
#include "FuzzGL.h"
#include "play/Balloon.h"
#include "play/Cloud.h"
#include "play/MagicBonus.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"
#include "support/NSKeyedArchiver.h"
#include "support/SharedInstances.h"

// Drops and clouds are sprites: they need a current GL context.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzgl::makeContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzgl::context()) return 0;
    {
        AutoreleasePool pool;
        const std::string text(reinterpret_cast<const char*>(data), size);
        CGPoint p;
        if (CGPointReadFromString(text, &p)) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
            CGPoint again;
            if (!CGPointReadFromString(NSStringFromCGPoint(p), &again) || !(again == p)) __builtin_trap();
        }
        (void)CGPointFromString(text);
        (void)CGRectFromString(text);

        NSData* bytes = NSData::dataWithBytes(data, size);
        if (NSDictionary* d = dictionaryWithContentsOfData(bytes))
            if (Balloon* b = Balloon::balloonWithSaveDic(d)) (void)b->saveDic();

        NSObject* root = NSKeyedUnarchiver::unarchiveObjectWithBytes(data, size);
        if (auto* drop = dynamic_cast<MagicBonus*>(root)) {
            (void)drop->hit(CGPointZero);
            (void)drop->convertToEffect();
            (void)NSKeyedArchiver::archivedDataWithRootObject(drop);
        } else if (auto* cloud = dynamic_cast<Cloud*>(root)) {
            (void)cloud->minusCloundDisappearTimes();
            (void)NSKeyedArchiver::archivedDataWithRootObject(cloud);
        }
    }
    SharedInstances::resetAll();
    return 0;
}
