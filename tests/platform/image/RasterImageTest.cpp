/*
 * Checks whole-image decoding of PNG and JPEG through RasterImage: pixels, alpha and colour-space
 * facts, and refusal of broken, oversized or needlessly costly input. makeRGBA() gives pixels for
 * encodePNG(), makeJPEG() encodes flat JPEGs, and pngWith() wraps a chosen IDAT payload in
 * well-formed chunks, so that the declared size alone can be at odds with the data. Several
 * refusal tests look for a phrase in the message, so that a file turned down for some other reason
 * does not pass. jpegScansDecoded() is a running count, read before and after a decode and
 * compared by difference.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "JpegBytes.h"
#include "PngBytes.h"
#include "platform/RasterImage.h"

using namespace platform;

namespace {

// An alpha of 0 does not mean transparent: it asks for alpha that varies as (x + y) * 30. Any
// other value is used for every pixel. Samples wrap at 256, for example red at x = 7 is 280 - 256
// = 24.
std::vector<uint8_t> makeRGBA(uint32_t w, uint32_t h, uint8_t alpha) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(y * 50);
            p[2] = static_cast<uint8_t>(200 - x);
            p[3] = alpha == 0 ? static_cast<uint8_t>((x + y) * 30) : alpha;
        }
    return px;
}

// A flat JPEG: grey 128, or red.
std::vector<uint8_t> makeJPEG(uint32_t w, uint32_t h, bool gray) {
    jpegbytes::Spec spec;
    spec.width = w;
    spec.height = h;
    spec.colours = gray ? jpegbytes::Colours::Grey : jpegbytes::Colours::RGB;
    // The callback gives one sample per channel c: red 250, green and blue 10. A flat picture
    // loses little to JPEG compression, so the tests can use small tolerances.
    return jpegbytes::encode(spec,
                             [gray](uint32_t, uint32_t, uint32_t c) { return uint8_t(gray ? 128 : (c == 0 ? 250 : 10)); });
}

// A PNG of the given header and IDAT payload, chunk by chunk (8-bit RGBA).
std::vector<uint8_t> pngWith(uint32_t w, uint32_t h, const std::vector<uint8_t>& idat) {
    std::vector<uint8_t> out = pngbytes::start(w, h, 8, 6);
    pngbytes::appendChunk(out, "IDAT", idat);
    pngbytes::appendChunk(out, "IEND", {});
    return out;
}

}  // namespace

TEST(ImageDecode, CheapFilesCannotAskForExpensiveDecodes) {
    // A stored (uncompressed) deflate block of one byte: 12 bytes of IDAT, 69 bytes of file.
    std::vector<uint8_t> idat(compressBound(1));
    // Goes into compress2 as the room in the buffer and comes back as the bytes written, hence the
    // resize after it.
    uLongf n = idat.size();
    const Bytef one = 0;
    ASSERT_EQ(compress2(idat.data(), &n, &one, 1, 0), Z_OK);
    idat.resize(n);
    // 8192 × 8192 is 67,108,864 pixels, four times the 4096 × 4096 allowed, though each side alone
    // is within its limit.
    const auto huge = pngWith(8192, 8192, idat);
    // 8 bytes of signature, 25 of header chunk, 12 + 12 of IDAT and 12 of IEND make 69.
    ASSERT_EQ(huge.size(), 69u);
    std::string err;
    EXPECT_EQ(RasterImage::fromBytes(huge.data(), huge.size(), &err), nullptr);
    EXPECT_NE(err.find("beyond limits"), std::string::npos) << err;
    // Within the pixel limit, but 64 MiB of pixels cannot come out of 69 bytes.
    const auto big = pngWith(4096, 4096, idat);
    // Deflate expands data at most about 1032 times, so 69 bytes could yield no more than some 71
    // KB.
    EXPECT_EQ(RasterImage::fromBytes(big.data(), big.size(), &err), nullptr);
    EXPECT_NE(err.find("too short"), std::string::npos) << err;
    // A real, highly compressible image still decodes.
    std::vector<uint8_t> solid(1024 * 1024 * 4, 0x7F), png;
    // The opposite case: 4 MiB of one value shrinks close to deflate's best ratio, and the check
    // on data length must still let it through.
    ASSERT_TRUE(RasterImage::encodePNG(1024, 1024, solid.data(), png));
    auto img = RasterImage::fromBytes(png.data(), png.size(), &err);
    ASSERT_NE(img, nullptr) << err << " (" << png.size() << " bytes)";
    EXPECT_EQ(img->pixels()[4 * 1024 * 1024 - 1], 0x7F);

    // Progressive JPEG: every scan is a pass over the whole image.
    for (int scans : {2, 10, 64, kMaxJpegScans - 1, kMaxJpegScans}) {
        const auto jpg = jpegbytes::progressiveWithScans(scans);
        auto decoded = RasterImage::fromBytes(jpg.data(), jpg.size(), &err);
        ASSERT_NE(decoded, nullptr) << scans << " scans: " << err;
        EXPECT_EQ(decoded->width(), 16u);
    }
    for (int scans : {kMaxJpegScans + 1, 600}) {
        const auto jpg = jpegbytes::progressiveWithScans(scans);
        err.clear();
        EXPECT_EQ(RasterImage::fromBytes(jpg.data(), jpg.size(), &err), nullptr) << scans;
        EXPECT_NE(err.find("scans"), std::string::npos) << scans << ": " << err;
    }
}

TEST(ImageDecode, AJpegOfTooManyScansIsRefusedBeforeAnyScanIsDecoded) {
    std::string err;
    // At the limit: decoded, each scan once.
    const auto atLimit = jpegbytes::progressiveWithScans(kMaxJpegScans);
    uint64_t before = jpegScansDecoded();
    ASSERT_NE(RasterImage::fromBytes(atLimit.data(), atLimit.size(), &err), nullptr) << err;
    // The exact difference shows that checking the number of scans beforehand does not count as
    // decoding them.
    EXPECT_EQ(jpegScansDecoded() - before, static_cast<uint64_t>(kMaxJpegScans));
    // One over, and far over: refused with no scan decoded at all.
    for (int scans : {kMaxJpegScans + 1, 690}) {
        const auto jpg = jpegbytes::progressiveWithScans(scans);
        before = jpegScansDecoded();
        err.clear();
        EXPECT_EQ(RasterImage::fromBytes(jpg.data(), jpg.size(), &err), nullptr) << scans;
        // The 100 is spelled out here, so a change of kMaxJpegScans needs this text changed too.
        EXPECT_NE(err.find("more than 100 scans"), std::string::npos) << scans << ": " << err;
        EXPECT_EQ(jpegScansDecoded() - before, 0u) << scans << " scans";
    }
    // A baseline file is one scan, read once.
    const auto baseline = makeJPEG(16, 16, false);
    before = jpegScansDecoded();
    ASSERT_NE(RasterImage::fromBytes(baseline.data(), baseline.size(), &err), nullptr) << err;
    EXPECT_EQ(jpegScansDecoded() - before, 1u);
}

TEST(ImageDecode, FilesMustBeRegularAndOfImageSize) {
    const std::string dir = ::testing::TempDir() + "/raster-files";
    std::filesystem::create_directories(dir);
    const std::string huge = dir + "/huge.png";
    std::ofstream(huge).close();
    // Extends the empty file to one byte over the limit without writing its contents; resize_file
    // needs the file to exist, hence the stream opened and closed above.
    std::filesystem::resize_file(huge, kMaxImageFileBytes + 1);
    // Reading /dev/zero never reaches an end, so it has to be refused by its kind and not by
    // reading to the end.
    const std::pair<std::string, const char*> cases[] = {
        {"/dev/zero", "not a regular file"}, {dir, "not a regular file"}, {huge, "too large"}};
    for (const auto& [path, message] : cases) {
        std::string err;
        EXPECT_EQ(RasterImage::fromFile(path, &err), nullptr) << path;
        EXPECT_NE(err.find(message), std::string::npos) << path << ": " << err;
    }
    std::filesystem::remove_all(dir);
}

TEST(ImageDecode, PngWithAlphaKeepsPixelsAndAlphaFacts) {
    // Varying alpha from 0 at the first pixel to (4 + 2) * 30 = 180 at the last. The first pixel
    // is fully transparent yet has blue 200, which only straight, unmultiplied alpha can keep.
    const auto src = makeRGBA(5, 3, 0);
    std::vector<uint8_t> png;
    ASSERT_TRUE(RasterImage::encodePNG(5, 3, src.data(), png));
    auto img = RasterImage::fromBytes(png.data(), png.size());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width(), 5u);
    EXPECT_EQ(img->height(), 3u);
    EXPECT_TRUE(img->hasAlpha());
    EXPECT_EQ(img->alphaInfo(), ImageAlphaInfo::Last);
    EXPECT_EQ(img->colorSpace(), ImageColorSpace::RGB);
    EXPECT_EQ(img->pixels(), src);  // straight alpha, top row first, exact
}

TEST(ImageDecode, FileRoundTripAndMissingFile) {
    const auto src = makeRGBA(4, 4, 255);
    const std::string path = ::testing::TempDir() + "/img_roundtrip.png";
    ASSERT_TRUE(RasterImage::writePNG(path, 4, 4, src.data()));
    auto img = RasterImage::fromFile(path);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->pixels(), src);
    std::string err;
    EXPECT_EQ(RasterImage::fromFile(path + ".missing", &err), nullptr);
    EXPECT_FALSE(err.empty());
}

TEST(ImageDecode, OpaqueJpegColourAndGrey) {
    auto rgb = makeJPEG(16, 8, false);
    auto img = RasterImage::fromBytes(rgb.data(), rgb.size());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width(), 16u);
    EXPECT_FALSE(img->hasAlpha());
    EXPECT_EQ(img->colorSpace(), ImageColorSpace::RGB);
    const auto& p = img->pixels();
    // JPEG is lossy and colour goes through a conversion and back, so this allows 6 where the grey
    // file below allows 3.
    EXPECT_NEAR(p[0], 250, 6);
    EXPECT_NEAR(p[1], 10, 6);
    EXPECT_EQ(p[3], 255);

    auto grey = makeJPEG(8, 8, true);
    auto g = RasterImage::fromBytes(grey.data(), grey.size());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->colorSpace(), ImageColorSpace::Gray);
    EXPECT_TRUE(g->hasColorSpace());
    EXPECT_NEAR(g->pixels()[0], 128, 3);
    // Every pixel of either is opaque, and a grey one has its one sample in all three colours (the colour
    // file comes out of the decoder with its alpha; the grey one has it written by our conversion).
    for (const RasterImage* decoded : {img.get(), g.get()}) {
        const auto& px = decoded->pixels();
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            ASSERT_EQ(px[i + 3], 255) << "pixel " << i / 4 << (decoded == g.get() ? " (grey)" : " (colour)");
            if (decoded == g.get()) {
                ASSERT_EQ(px[i], px[i + 1]) << "pixel " << i / 4;
                ASSERT_EQ(px[i], px[i + 2]) << "pixel " << i / 4;
            }
        }
    }
}

TEST(ImageDecode, AlphaMaskHasNoColourSpace) {
    // One alpha byte per pixel goes in, but pixels() still holds four bytes per pixel: the last
    // pixel's alpha is at 4 * 3 + 3 = 15.
    auto mask = RasterImage::alphaMask(2, 2, {0, 64, 128, 255});
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(mask->hasColorSpace());
    EXPECT_TRUE(mask->hasAlpha());
    EXPECT_EQ(mask->pixels()[4 * 3 + 3], 255);
}

TEST(ImageDecode, BrokenInputAnswersFailure) {
    const auto src = makeRGBA(32, 32, 0);
    std::vector<uint8_t> png;
    ASSERT_TRUE(RasterImage::encodePNG(32, 32, src.data(), png));
    auto jpg = makeJPEG(32, 32, false);

    struct Case { const char* what; std::vector<uint8_t> bytes; };
    // The cuts fall at different stages. Twenty PNG bytes end just after the width (signature 8,
    // length 4, type 4, width 4), so the height is missing; three JPEG bytes are the start marker
    // and the first byte of the next.
    std::vector<Case> cases = {
        {"empty", {}},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"png truncated in the header", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
        {"png truncated in the data", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"jpeg truncated", std::vector<uint8_t>(jpg.begin(), jpg.begin() + jpg.size() / 2)},
        {"jpeg header only", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 3)},
        {"not an image", {'h', 'e', 'l', 'l', 'o'}},
    };
    auto corrupt = png;
    // The header chunk ends before byte 33; the next has its length in 33 to 36 and its type in 37
    // to 40. The flip therefore hits the type's last letter, which the CRC covers as well.
    corrupt[40] ^= 0xFF;  // inside the first chunk after the header: CRC mismatch
    cases.push_back({"png corrupt", corrupt});
    for (const auto& c : cases) {
        // Fresh for each case, so a message from the case before cannot hide a silent failure.
        std::string err;
        EXPECT_EQ(RasterImage::fromBytes(c.bytes.data(), c.bytes.size(), &err), nullptr) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
    // A null pointer is refused even with a non-zero size, and the error string may be left out.
    EXPECT_EQ(RasterImage::fromBytes(nullptr, 10), nullptr);
}

TEST(ImageDecode, AbsurdSizesAreRefusedBeforeAllocating) {
    EXPECT_FALSE(decodeSizeAllowed(0, 10));
    // One over the side limit, although 16385 pixels in all would be few.
    EXPECT_FALSE(decodeSizeAllowed(16385, 1));
    EXPECT_FALSE(decodeSizeAllowed(16384, 16384));  // 1 GiB of RGBA
    EXPECT_FALSE(decodeSizeAllowed(8192, 8192));
    EXPECT_TRUE(decodeSizeAllowed(4096, 4096));  // kMaxDecodePixels
    EXPECT_FALSE(decodeSizeAllowed(4097, 4096));
    // 16384 * 1024 is 16,777,216, the same count as 4096 * 4096, so both limits are met exactly;
    // one more row goes over.
    EXPECT_TRUE(decodeSizeAllowed(16384, 1024));
    EXPECT_FALSE(decodeSizeAllowed(16384, 1025));
    // A PNG header claiming 16000 × 16000 (1 GiB of RGBA): patch the size of a real file and fix its CRC.
    const auto src = makeRGBA(2, 2, 255);
    std::vector<uint8_t> png;
    ASSERT_TRUE(RasterImage::encodePNG(2, 2, src.data(), png));
    // PNG stores its numbers big-endian, so the highest byte goes first.
    auto put32 = [&](size_t at, uint32_t v) {
        png[at] = v >> 24; png[at + 1] = v >> 16; png[at + 2] = v >> 8; png[at + 3] = v;
    };
    // In a PNG the width is at byte 16 and the height at byte 20, after the signature and the
    // header chunk's length and type. Each side of 16000 is allowed; the 256,000,000 pixels
    // together are not.
    put32(16, 16000);
    put32(20, 16000);
    uint32_t crc = 0xFFFFFFFFu;  // CRC-32 of "IHDR" + 13 data bytes
    for (size_t i = 12; i < 12 + 17; ++i) {
        crc ^= png[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The header's CRC sits at byte 29, right after the 17 bytes it covers. With a wrong one the
    // file could be refused as corrupt, and the size limit would go untested.
    put32(29, crc ^ 0xFFFFFFFFu);
    std::string err;
    EXPECT_EQ(RasterImage::fromBytes(png.data(), png.size(), &err), nullptr);
    EXPECT_NE(err.find("limit"), std::string::npos) << err;
    EXPECT_EQ(RasterImage::fromRGBA(0, 0, {}), nullptr);
    // 2 × 2 pixels need 16 bytes; a buffer of any other length than the size calls for, here 3,
    // gives null.
    EXPECT_EQ(RasterImage::fromRGBA(2, 2, std::vector<uint8_t>(3)), nullptr);
}
