/*
 * Builds small PVR images in memory and checks what CCTexturePVR reads from them and what it
 * refuses. The PVRParse tests go through parse(), which offers the same bytes to the version 2
 * reader and then to the version 3 reader, with a capability set from capsWith(); they look at
 * lengths, formats and flags and create no GL context. The PVRUpload tests write the bytes to
 * temporary files and load them by path, so that the choice by file ending, the unpacking of gzip
 * and CCZ and the GL upload run as well. Those need the headless context that their fixture
 * creates.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "TextureTestSupport.h"
#include "render/CCTexturePVR.h"

using namespace textest;

namespace {

// The size limit of 4096 lies far above the pictures used here (256 at most), so a refusal comes
// from a flag or from the header. BGRA support is off unless a test asks for it.
CCTextureDeviceCaps capsWith(bool npot, bool pvrtc, bool bgra = false) {
    CCTextureDeviceCaps c;
    c.supportsNPOT = npot;
    c.supportsPVRTC = pvrtc;
    c.supportsBGRA8888 = bgra;
    c.maxTextureSize = 4096;
    return c;
}

// The mipmap addresses inside pvr point into the bytes given to parse(). When those were a
// temporary, lengths and formats may still be read afterwards but the pixels may not; a test that
// follows the addresses has to keep its bytes in a variable.
struct Parsed {
    bool ok;
    Ref<CCTexturePVR> pvr;
};

// The version 3 reader runs only when the version 2 reader has refused, and both work on the same
// object. A false result therefore means that both refused.
Parsed parse(const std::vector<uint8_t>& bytes, const CCTextureDeviceCaps& caps) {
    Ref<CCTexturePVR> pvr = Ref<CCTexturePVR>::adopt(new CCTexturePVR());
    const auto* d = bytes.data();
    const auto n = static_cast<unsigned>(bytes.size());
    const bool ok = pvr->unpackPVRv2Data(d, n, caps) || pvr->unpackPVRv3Data(d, n, caps);
    return {ok, pvr};
}

// Window bits of 15 + 16 make zlib write a gzip header and trailer in place of its own wrapper.
std::vector<uint8_t> gzipBytes(const std::vector<uint8_t>& raw) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The whole output must fit, because deflate is called once with Z_FINISH and its result is
    // not looked at. The buffer is cut to total_out afterwards.
    std::vector<uint8_t> out(deflateBound(&s, raw.size()) + 32);
    s.next_in = const_cast<Bytef*>(raw.data());
    s.avail_in = static_cast<uInt>(raw.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Lays out 12 fixed bytes, the unpacked length in 4 bytes with the highest first, then the zlib
// stream. A length of 308 is written as 0, 0, 1, 52, since each push_back keeps the low 8 bits of
// the shifted value.
std::vector<uint8_t> cczBytes(const std::vector<uint8_t>& raw) {
    uLongf n = compressBound(raw.size());
    std::vector<uint8_t> body(n);
    // n goes in as the room in body and comes back as the size used, so the insert below copies n
    // bytes and not the whole buffer.
    compress(body.data(), &n, raw.data(), raw.size());
    std::vector<uint8_t> out = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    const uint32_t len = static_cast<uint32_t>(raw.size());
    out.push_back(len >> 24); out.push_back(len >> 16); out.push_back(len >> 8); out.push_back(len);
    out.insert(out.end(), body.begin(), body.begin() + n);
    return out;
}

}  // namespace

TEST(PVRParse, Version2PvrtcLevelLengthsRaiseBlockCountsToTwo) {
    // 256 × 256 PVRTC 4 bpp with its 9 levels: the last ones stay at 2 × 2 blocks of 8 bytes.
    const uint32_t total = 32768 + 8192 + 2048 + 512 + 128 + 32 * 4;
    // The level count follows from the data length. A 4 × 4 level fits in one block of 8 bytes but
    // is counted as 2 × 2 blocks, 32 bytes; counted as 8 bytes, the same data would be split into
    // more than nine levels.
    auto p = parse(pvrV2(256, 256, 0x19, total), capsWith(true, true));
    ASSERT_TRUE(p.ok);
    const unsigned expected[] = {32768, 8192, 2048, 512, 128, 32, 32, 32, 32};
    ASSERT_EQ(p.pvr->numberOfMipmaps(), 9u);
    for (unsigned i = 0; i < 9; ++i) EXPECT_EQ(p.pvr->mipmap(i).len, expected[i]) << "level " << i;
    EXPECT_EQ(p.pvr->format(), kCCTexture2DPixelFormat_PVRTC4);
    EXPECT_TRUE(p.pvr->hasAlpha());
    EXPECT_FALSE(p.pvr->forcePremultipliedAlpha());  // version 2 never forces
}

TEST(PVRParse, Version2FormatsAndLevels) {
    struct Case { uint32_t type; CCTexture2DPixelFormat format; uint32_t bpp; };
    const Case cases[] = {
        {0x12, kCCTexture2DPixelFormat_RGBA8888, 32}, {0x10, kCCTexture2DPixelFormat_RGBA4444, 16},
        {0x11, kCCTexture2DPixelFormat_RGB5A1, 16},   {0x13, kCCTexture2DPixelFormat_RGB565, 16},
        {0x15, kCCTexture2DPixelFormat_RGB888, 24},   {0x1B, kCCTexture2DPixelFormat_A8, 8},
        {0x16, kCCTexture2DPixelFormat_I8, 8},        {0x17, kCCTexture2DPixelFormat_AI88, 16},
        {0x18, kCCTexture2DPixelFormat_PVRTC2, 2},
    };
    // For RGBA8888 the first level is 8 × 8 × 32 / 8 = 256 bytes. A PVRTC2 block covers 8 × 4
    // pixels, so 8 × 8 would need 1 × 2 blocks; the width is raised to two, which gives 2 × 2 × 8
    // = 32 bytes.
    for (const auto& c : cases) {
        // 8 × 8 plus its 4 × 4 level (the last one cut to the data left).
        const uint32_t first = c.type == 0x18 ? 2 * 2 * 8 : 8 * 8 * c.bpp / 8;
        // Five spare bytes are fewer than any of these formats needs for its second level (A8
        // needs 16), so that level must come out with length 5.
        auto p = parse(pvrV2(8, 8, c.type, first + 5), capsWith(true, true));
        ASSERT_TRUE(p.ok) << c.type;
        EXPECT_EQ(p.pvr->format(), c.format) << c.type;
        ASSERT_EQ(p.pvr->numberOfMipmaps(), 2u) << c.type;
        EXPECT_EQ(p.pvr->mipmap(0).len, first);
        EXPECT_EQ(p.pvr->mipmap(1).len, 5u);
    }
    // No data: accepted with no levels.
    auto empty = parse(pvrV2(8, 8, 0x12, 0), capsWith(true, false));
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.pvr->numberOfMipmaps(), 0u);
    // BGRA needs the device's BGRA support; an unknown pixel type is refused.
    EXPECT_FALSE(parse(pvrV2(8, 8, 0x1A, 256), capsWith(true, false, false)).ok);
    EXPECT_TRUE(parse(pvrV2(8, 8, 0x1A, 256), capsWith(true, false, true)).ok);
    EXPECT_FALSE(parse(pvrV2(8, 8, 0x14, 256), capsWith(true, true)).ok);
}

// 40000 is exactly 100 × 100 × 4, so the length cannot be the reason for the refusal. The last
// case shows that the sides need not be equal: 128 and 64 are each a power of two.
TEST(PVRParse, Version2NonPowerOfTwoNeedsNPOTSupport) {
    EXPECT_FALSE(parse(pvrV2(100, 100, 0x12, 40000), capsWith(false, false)).ok);
    EXPECT_TRUE(parse(pvrV2(100, 100, 0x12, 40000), capsWith(true, false)).ok);
    EXPECT_TRUE(parse(pvrV2(128, 64, 0x12, 128 * 64 * 4), capsWith(false, false)).ok);
}

// The two files differ in the flag word alone, 2 or 0. With 0 the file still gives an answer, "not
// premultiplied", and it is forced in the same way.
TEST(PVRParse, Version3PremultipliedFlagIsAlwaysForced) {
    auto withFlag = parse(pvrV3(4, 4, 0x61626772, 0x08080808, 1, 2, 64), capsWith(true, false));
    ASSERT_TRUE(withFlag.ok);
    EXPECT_TRUE(withFlag.pvr->hasPremultipliedAlpha());
    EXPECT_TRUE(withFlag.pvr->forcePremultipliedAlpha());
    auto without = parse(pvrV3(4, 4, 0x61626772, 0x08080808, 1, 0, 64), capsWith(true, false));
    ASSERT_TRUE(without.ok);
    EXPECT_FALSE(without.pvr->hasPremultipliedAlpha());
    EXPECT_TRUE(without.pvr->forcePremultipliedAlpha());
}

// For uncompressed formats the low word holds the channel letters and the high word their bit
// counts, lowest byte first: 0x00050605 gives 5, 6 and 5 bits. A high word of zero makes the low
// word a compressed format number. The last column is what hasAlpha() reports, which is false for
// A8.
TEST(PVRParse, Version3FormatsLevelsAndMetadata) {
    struct Case { uint32_t low, high; CCTexture2DPixelFormat format; bool alpha; };
    const Case cases[] = {
        {0x61626772, 0x04040404, kCCTexture2DPixelFormat_RGBA4444, true},
        {0x61626772, 0x01050505, kCCTexture2DPixelFormat_RGB5A1, true},
        {0x00626772, 0x00050605, kCCTexture2DPixelFormat_RGB565, false},
        {0x00626772, 0x00080808, kCCTexture2DPixelFormat_RGB888, false},
        {0x00000061, 0x00000008, kCCTexture2DPixelFormat_A8, false},
        {0x0000006C, 0x00000008, kCCTexture2DPixelFormat_I8, false},
        {0x0000616C, 0x00000808, kCCTexture2DPixelFormat_AI88, true},
        {0, 0, kCCTexture2DPixelFormat_PVRTC2, false},
        {1, 0, kCCTexture2DPixelFormat_PVRTC2, true},
        {2, 0, kCCTexture2DPixelFormat_PVRTC4, false},
        {3, 0, kCCTexture2DPixelFormat_PVRTC4, true},
    };
    for (const auto& c : cases) {
        // The three levels come from the header here, not from the data length: 4096 bytes are
        // more than any of these formats needs for them. The 12 bytes of metadata must not shift
        // or shorten the levels.
        auto p = parse(pvrV3(32, 16, c.low, c.high, 3, 0, 4096, 12), capsWith(true, true));
        ASSERT_TRUE(p.ok) << c.low << "/" << c.high;
        EXPECT_EQ(p.pvr->format(), c.format);
        EXPECT_EQ(p.pvr->hasAlpha(), c.alpha);
        EXPECT_EQ(p.pvr->numberOfMipmaps(), 3u);
        EXPECT_EQ(p.pvr->width(), 32u);
        EXPECT_EQ(p.pvr->height(), 16u);
    }
    // RGBA8888 32 × 16 with 3 levels: 2048, 512, 128 bytes, the first starting after the metadata.
    auto p = parse(pvrV3(32, 16, 0x61626772, 0x08080808, 3, 0, 2048 + 512 + 128, 20), capsWith(true, false));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.pvr->mipmap(0).len, 2048u);
    EXPECT_EQ(p.pvr->mipmap(1).len, 512u);
    EXPECT_EQ(p.pvr->mipmap(2).len, 128u);
    EXPECT_EQ(p.pvr->mipmap(1).address - p.pvr->mipmap(0).address, 2048);
    // Known channel letters with bit counts that match no format are refused. The next line has
    // the letters in BGRA order, which fails because the device lacks that support.
    EXPECT_FALSE(parse(pvrV3(4, 4, 0x61626772, 0x07070707, 1, 0, 64), capsWith(true, true)).ok);
    EXPECT_FALSE(parse(pvrV3(4, 4, 0x61726762, 0x08080808, 1, 0, 64), capsWith(true, true, false)).ok);
}

// parse() tries both readers, so each case must be turned down by both. The two valid images above
// the table are cut to 51 bytes, one short of the 52-byte header.
TEST(PVRParse, UntrustedHeadersAreBoundsChecked) {
    auto v2 = pvrV2(16, 16, 0x12, 1024);
    auto v3 = pvrV3(16, 16, 0x61626772, 0x08080808, 1, 0, 1024);
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases = {
        {"empty", {}},
        {"v2 shorter than its header", std::vector<uint8_t>(v2.begin(), v2.begin() + 51)},
        {"v3 shorter than its header", std::vector<uint8_t>(v3.begin(), v3.begin() + 51)},
        {"v2 data length beyond the file", pvrV2(16, 16, 0x12, 100, 0xFF, 1024)},
        {"v2 data length near 4 GiB", pvrV2(16, 16, 0x12, 100, 0xFF, 0xFFFFFFF0u)},
        {"v3 metadata beyond the file", [] { auto b = pvrV3(16, 16, 0x61626772, 0x08080808, 1, 0, 64); put32(b, 48, 0xFFFFFF00u); return b; }()},
        {"v3 more than 16 levels", pvrV3(16, 16, 0x61626772, 0x08080808, 17, 0, 4096)},
        // 1 × 1 A8: every level counts 2 × 2 bytes, so 68 bytes make 17 levels.
        {"v2 more than 16 levels", pvrV2(1, 1, 0x1B, 4 * 17)},
    };
    for (const auto& c : cases) EXPECT_FALSE(parse(c.bytes, capsWith(true, true)).ok) << c.what;
    // This is the accepted side of the limit: 64 bytes at 4 a level make 16 levels, while the 68
    // bytes in the table make 17.
    auto sixteen = parse(pvrV2(1, 1, 0x1B, 4 * 16), capsWith(true, true));
    EXPECT_TRUE(sixteen.ok);
    EXPECT_EQ(sixteen.pvr->numberOfMipmaps(), 16u);
    // Truncated levels are cut to the bytes present: the addresses stay inside the data.
    auto cut = pvrV3(16, 16, 0x61626772, 0x08080808, 4, 0, 1100);
    // Level 0 takes 1024 of the 1100 bytes. Level 1 needs 256 and gets the 76 that are left, and
    // levels 2 and 3 get none, yet all four are still counted.
    auto p = parse(cut, capsWith(true, false));
    ASSERT_TRUE(p.ok);
    const uint8_t* end = cut.data() + cut.size();
    for (unsigned i = 0; i < p.pvr->numberOfMipmaps(); ++i)
        EXPECT_LE(p.pvr->mipmap(i).address + p.pvr->mipmap(i).len, end) << i;
    EXPECT_EQ(p.pvr->mipmap(3).len, 0u);
}

// SetUp does not check the context, so each test asserts gl before its first GL call.
class PVRUpload : public ::testing::Test {
protected:
    void SetUp() override { gl = headlessGL(); }
    std::unique_ptr<platform::GLContext> gl;
};

TEST_F(PVRUpload, UncompressedFilesUploadWithTheirFilters) {
    ASSERT_TRUE(gl);
    struct Case { uint32_t levels; GLint minFilter; };
    // Both files carry 256 + 64 bytes and differ in the level count of the header. A single level
    // must not get a mipmap filter, since GL treats a texture with such a filter and missing
    // levels as incomplete.
    for (const Case c : {Case{1, GL_LINEAR}, Case{2, GL_LINEAR_MIPMAP_NEAREST}}) {
        const auto path = writeTemp("rgba_" + std::to_string(c.levels) + ".pvr",
                                    pvrV3(8, 8, 0x61626772, 0x08080808, c.levels, 2, 256 + 64));
        CCTexturePVR* pvr = CCTexturePVR::pvrTextureWithContentsOfFile(path);
        ASSERT_NE(pvr, nullptr);
        EXPECT_NE(pvr->name(), 0u);
        EXPECT_EQ(pvr->numberOfMipmaps(), c.levels);
        GLint minFilter = 0;
        glBindTexture(GL_TEXTURE_2D, pvr->name());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, c.minFilter);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(PVRUpload, GzipAndCczFilesAreReadByTheirEnding) {
    ASSERT_TRUE(gl);
    const auto raw = pvrV2(16, 8, 0x13, 16 * 8 * 2);
    const auto gzPath = writeTemp("tex.pvr.gz", gzipBytes(raw));
    const auto cczPath = writeTemp("tex.pvr.ccz", cczBytes(raw));
    for (const auto& path : {gzPath, cczPath}) {
        unsigned char* data = nullptr;
        unsigned len = 0;
        // The buffer belongs to the caller, who releases it with free().
        ASSERT_TRUE(CCTexturePVR::readFileData(path, &data, &len)) << path;
        ASSERT_EQ(len, raw.size());
        EXPECT_EQ(std::memcmp(data, raw.data(), len), 0);
        free(data);
        CCTexturePVR* pvr = CCTexturePVR::pvrTextureWithContentsOfFile(path);
        ASSERT_NE(pvr, nullptr) << path;
        EXPECT_EQ(pvr->format(), kCCTexture2DPixelFormat_RGB565);
        EXPECT_EQ(pvr->width(), 16u);
    }
    // The gzip bytes under a plain name are not a PVR file.
    EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfFile(writeTemp("tex_gz_as_plain.pvr", gzipBytes(raw))), nullptr);
    EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfFile(::testing::TempDir() + "/missing.pvr"), nullptr);
    // The host name ends in a reserved domain that never resolves, so the result does not depend
    // on a network. The file URL below goes through the gzip path.
    EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfURL("http://example.invalid/x.pvr"), nullptr);
    EXPECT_NE(CCTexturePVR::pvrTextureWithContentsOfURL("file://" + gzPath), nullptr);
}

TEST_F(PVRUpload, PvrtcIsRefusedWithoutTheExtensionAndShortLevelsAreNotUploaded) {
    ASSERT_TRUE(gl);
    // Mesa has no PVRTC: the file parses but cannot be uploaded.
    const auto pvrtc = writeTemp("pvrtc.pvr", pvrV2(32, 32, 0x19, 512));
    // 32 × 32 at 4 bits is exactly 512 bytes, so the data length is not what stops this file.
    EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfFile(pvrtc), nullptr);
    // An uncompressed level cut short by the end of the file would make the GL read past the data.
    const auto shortLevel = writeTemp("short.pvr", pvrV3(16, 16, 0x61626772, 0x08080808, 1, 0, 100));
    // The header asks for 16 × 16 × 4 = 1024 bytes and the file holds 100.
    EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfFile(shortLevel), nullptr);
}
