/*
 * Reports share calls to an optional recorder and offers two helpers that need no network: a
 * random identifier and a picture stretched to a given size. generateUUID draws its bytes from
 * randomFill, and OriginImage checks the source and the size before resample, which relies on
 * those checks.
 */
#include "meta/ShareWeixin.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "KXUtility/UIImage.h"
#include "platform/RasterImage.h"

namespace {

// Fills the bytes from the system's random source; std::random_device when that fails.
void randomFill(uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::getrandom(out + got, n - got, 0);
        // A signal may interrupt the call before it gives any bytes; that is no failure, so it is
        // tried again. A short read just continues from where it stopped.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    if (got == n) return;
    std::random_device device;
    // Only the bytes still missing are filled, one draw for each.
    for (; got < n; ++got) out[got] = static_cast<uint8_t>(device());
}

// Bilinear resampling on premultiplied colours, so transparent edges keep no dark fringe.
std::vector<uint8_t> resample(const platform::RasterImage& src, uint32_t width, uint32_t height) {
    // Both source sides must be at least 1: sh - 1 and sw - 1 are unsigned and would wrap round at
    // 0.
    const uint32_t sw = src.width(), sh = src.height();
    const std::vector<uint8_t>& in = src.pixels();
    std::vector<uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    auto at = [&](uint32_t x, uint32_t y, int c) {
        const uint8_t* p = &in[(static_cast<std::size_t>(y) * sw + x) * 4];
        return c == 3 ? float(p[3]) : p[c] * (p[3] / 255.0f);
    };
    for (uint32_t y = 0; y < height; ++y) {
        // Pixel centres are mapped, not corners: shrinking 4 rows to 2 puts row 0 at 0.5 * 4 / 2 -
        // 0.5 = 0.5, halfway between source rows 0 and 1. The clamp keeps the edges inside the
        // picture.
        const float fy = std::clamp((y + 0.5f) * sh / height - 0.5f, 0.0f, float(sh - 1));
        const uint32_t y0 = uint32_t(fy), y1 = std::min(y0 + 1, sh - 1);
        const float ty = fy - y0;
        for (uint32_t x = 0; x < width; ++x) {
            const float fx = std::clamp((x + 0.5f) * sw / width - 0.5f, 0.0f, float(sw - 1));
            const uint32_t x0 = uint32_t(fx), x1 = std::min(x0 + 1, sw - 1);
            const float tx = fx - x0;
            float v[4];
            for (int c = 0; c < 4; ++c) {
                const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * tx;
                const float low = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * tx;
                v[c] = top + (low - top) * ty;
            }
            uint8_t* o = &out[(static_cast<std::size_t>(y) * width + x) * 4];
            // Alpha is stored as it is, while the colours are divided by it to undo the
            // premultiplying in at. A fully transparent pixel becomes black, which avoids dividing
            // by zero.
            o[3] = uint8_t(std::lround(std::clamp(v[3], 0.0f, 255.0f)));
            for (int c = 0; c < 3; ++c)
                o[c] = v[3] > 0 ? uint8_t(std::lround(std::clamp(v[c] * 255.0f / v[3], 0.0f, 255.0f))) : 0;
        }
    }
    return out;
}

ShareWeixin::CallRecorder& weixinRecorder() {
    static ShareWeixin::CallRecorder recorder;
    return recorder;
}

}  // namespace

void ShareWeixin::setCallRecorder(CallRecorder recorder) { weixinRecorder() = std::move(recorder); }

void ShareWeixin::sendWexinGift(int32_t kind) {
    if (weixinRecorder()) weixinRecorder()("sendWexinGift", std::to_string(kind));
}

void ShareWeixin::sendImageContent(UIImage* image, bool toPenyouquan) {
    (void)image;
    if (weixinRecorder()) weixinRecorder()("sendImageContent", toPenyouquan ? "moments" : "friend");
}

std::string ShareWeixin::generateUUID() {
    uint8_t b[16];
    randomFill(b, sizeof b);
    // The mask keeps the low four bits: 0xAB becomes 0x4B. In the byte at index 8 the low six
    // stay, so 0xFF becomes 0xBF.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // Room for 32 digits and the final zero; each snprintf writes over the zero left by the one
    // before. The result is upper case without hyphens.
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02X", b[i]);
    return std::string(hex, 32);
}

// Width and height are scaled separately, so the source's proportions are not kept. A missing or
// empty picture, or a size outside 1 to 8192, gives null.
UIImage* ShareWeixin::OriginImage(UIImage* image, CGSize size) {
    const platform::RasterImage* src = image ? image->image() : nullptr;
    if (!src || src->width() == 0 || src->height() == 0) return nullptr;
    // Sizes are checked before they become pixel counts: no NaN, nothing below one pixel or absurdly large.
    if (!(size.width >= 1 && size.height >= 1 && size.width <= 8192 && size.height <= 8192)) return nullptr;
    // Fractions go to the nearest pixel, so 99.5 becomes 100.
    const uint32_t w = static_cast<uint32_t>(std::lround(size.width));
    const uint32_t h = static_cast<uint32_t>(std::lround(size.height));
    return UIImage::imageWithRasterImage(platform::RasterImage::fromRGBA(w, h, resample(*src, w, h)));
}
