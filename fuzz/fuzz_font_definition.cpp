// The text-rendering set-up from arbitrary font definitions: every number (box, font size, stroke, shadow
// offset and blur, alignments, line break) comes raw from the input, NaN and infinities included, and the
// text after them. A texture is made or refused; nothing may crash, overflow a conversion or allocate
// without bound. Runs on a headless GL context made once.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "labels/CCFontDefinition.h"
#include "FuzzGL.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    template <class T>
    T take() {
        T v{};
        if (n >= sizeof(T)) {
            std::memcpy(&v, p, sizeof(T));
            p += sizeof(T);
            n -= sizeof(T);
        } else {
            n = 0;
        }
        return v;
    }
};

const char* const kFonts[] = {"Arial", "Helvetica", "TrebuchetMS-Bold", "Marker Felt", "", "No Such Font"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzgl::makeContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzgl::context()) return 0;
    Reader r{data, size};
    const uint8_t flags = r.take<uint8_t>();
    const std::string font = kFonts[r.take<uint8_t>() % (sizeof kFonts / sizeof *kFonts)];
    const int fontSize = r.take<int32_t>();
    const float boxW = r.take<float>(), boxH = r.take<float>(), stroke = r.take<float>();
    const float dx = r.take<float>(), dy = r.take<float>(), blur = r.take<float>(), labelSize = r.take<float>();
    const int align = r.take<int8_t>(), vAlign = r.take<int8_t>(), lineBreak = r.take<int8_t>();
    const std::string text(reinterpret_cast<const char*>(r.p), r.n < 48 ? r.n : 48);
    {
        AutoreleasePool pool;
        auto* def = obelCreate<CCFontDefinition>([&](CCFontDefinition* d) { return d->initWithFontName(font, fontSize); });
        if (flags & 1) def->setFontSize(CCFontDefinition::truncatedFontSize(labelSize));
        def->setDimensions(CGSizeMake(boxW, boxH));
        def->enableStroke(flags & 2);
        def->setStrokeSize(stroke);
        def->setStrokeColor(ccc3(flags, 0, 255));
        def->enableShadow(flags & 4);
        def->setShadowOffset(CGSizeMake(dx, dy));
        def->setShadowBlur(blur);
        def->setAlignment(align);
        def->setVertAlignment(vAlign);
        def->setLineBreakMode(lineBreak);
        def->setFontFillColor(ccc3(255, flags, 0));
        CCTexture2D* t = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithString(text, def); });
        if (t && !platform::decodeSizeAllowed(t->pixelsWide(), t->pixelsHigh())) std::abort();
        // The float-size forms, with the same numbers.
        if (flags & 8) {
            obelCreate<CCTexture2D>([&](CCTexture2D* t) {
                // These forms take enumerators: only named values are valid arguments.
                return t->initWithString(text, font, labelSize, CGSizeMake(boxW, boxH),
                                         static_cast<CCTextAlignment>(uint8_t(align) % 3),
                                         static_cast<CCVerticalTextAlignment>(uint8_t(vAlign) % 3),
                                         static_cast<CCLineBreakMode>(uint8_t(lineBreak) % 6));
            });
        }
    }
    return 0;
}
