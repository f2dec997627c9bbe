// Feeds arbitrary descriptor text to the bitmap-font reader, then looks up every glyph and kerning pair it
// kept and reads its first line as an "info" line. Nothing may crash, hang or allocate without bound,
// whatever the numbers, names and line order say.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "labels/CCBMFontConfiguration.h"
#include "support/NSObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AutoreleasePool pool;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto config = Ref<CCBMFontConfiguration>::adopt(new CCBMFontConfiguration());
    if (!config->initWithFNTText(text, "fonts/ui/f.fnt")) return 0;
    double sum = 0;
    uint16_t previous = 0xFFFF;
    const auto& set = config->characterSet();
    for (std::size_t c = set._Find_first(); c < set.size(); c = set._Find_next(c)) {
        if (const ccBMFontDef* def = config->fontDefForCharacter(static_cast<uint16_t>(c)))
            sum += def->xAdvance + static_cast<double>(def->rect.size.width);
        sum += config->kerningAmountForKey(ccBMFontKerningKey(previous, static_cast<uint16_t>(c)));
        previous = static_cast<uint16_t>(c);
    }
    sum += static_cast<double>(config->description().size() + config->atlasName().size());
    config->parseInfoArguments(text.substr(0, text.find('\n')));
    volatile double sink = sum;  // keeps the lookups
    (void)sink;
    return 0;
}
