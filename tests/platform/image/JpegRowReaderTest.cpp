// JPEGs read band by band: the same pixels and facts as the whole decode for grey, RGB and CMYK files of
// heights around the decoder's row groups, any band size; files in more than one scan are left to the whole
// decode; a cut file fails exactly where the whole decode fails; the size limits hold at their edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JpegBytes.h"
#include "RowBands.h"
#include "platform/RasterImage.h"

namespace {

using platform::ImageRowReader;
using platform::RasterImage;

struct JpegKind {
    const char* name;
    jpegbytes::Colours colours;
};

const JpegKind kJpegKinds[] = {
    {"grey", jpegbytes::Colours::Grey}, {"RGB", jpegbytes::Colours::RGB}, {"CMYK", jpegbytes::Colours::CMYK}};

std::vector<uint8_t> jpegOf(uint32_t w, uint32_t h, jpegbytes::Colours colours) {
    jpegbytes::Spec spec;
    spec.width = w;
    spec.height = h;
    spec.colours = colours;
    return jpegbytes::encode(spec);
}

}  // namespace

// RGB files are stored with colour halved both ways (row groups of 16), grey and CMYK ones in groups of 8.
TEST(JpegRowReader, BandsOfAnySizeGiveTheWholeDecodesPixelsAndFacts) {
    for (const JpegKind& kind : kJpegKinds) {
        for (const uint32_t h : {1u, 7u, 8u, 9u, 16u, 17u, 33u}) {
            SCOPED_TRACE(std::string(kind.name) + " of height " + std::to_string(h));
            const std::vector<uint8_t> jpg = jpegOf(13, h, kind.colours);
            rowbands::expectBandsGiveTheWholeDecode(&ImageRowReader::open, jpg, {1u, 3u, 7u, h});
            rowbands::expectBandsGiveTheWholeDecode(&ImageRowReader::openJPEG, jpg, {5u});
        }
    }
    const std::vector<uint8_t> grey = jpegOf(4, 4, jpegbytes::Colours::Grey);
    auto g = ImageRowReader::openJPEG(grey.data(), grey.size());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->colorSpace(), platform::ImageColorSpace::Gray);
    EXPECT_EQ(g->alphaInfo(), platform::ImageAlphaInfo::None);
}

// A progressive file, and a sequential one whose colours come in scans of their own: the decoder holds
// either whole before its first row, so they are not read in bands; the whole decode still reads them.
TEST(JpegRowReader, AFileInMoreThanOneScanIsLeftToTheWholeDecode) {
    jpegbytes::Spec progressive;
    progressive.width = 24;
    progressive.height = 20;
    progressive.progressive = true;
    const std::vector<jpeg_scan_info> componentScans = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0},
                                                        {1, {2}, 0, 63, 0, 0}};
    jpegbytes::Spec separate = progressive;
    separate.progressive = false;
    separate.scans = &componentScans;
    for (const jpegbytes::Spec& spec : {progressive, separate}) {
        SCOPED_TRACE(spec.progressive ? "progressive" : "a scan a colour");
        const std::vector<uint8_t> jpg = jpegbytes::encode(spec);
        std::string err;
        EXPECT_FALSE(ImageRowReader::openJPEG(jpg.data(), jpg.size(), &err));
        EXPECT_NE(err.find("more than one scan"), std::string::npos) << err;
        EXPECT_FALSE(ImageRowReader::open(jpg.data(), jpg.size()));
        EXPECT_TRUE(RasterImage::fromBytes(jpg.data(), jpg.size(), &err)) << err;
    }
    // One scan whose colours are interleaved is read in bands.
    const std::vector<jpeg_scan_info> oneScan = {{3, {0, 1, 2}, 0, 63, 0, 0}};
    jpegbytes::Spec single = separate;
    single.scans = &oneScan;
    const std::vector<uint8_t> jpg = jpegbytes::encode(single);
    EXPECT_TRUE(ImageRowReader::openJPEG(jpg.data(), jpg.size()));
}

// A file of too many scans is refused before the decoder starts, as the whole decode refuses it.
TEST(JpegRowReader, TooManyScansAreRefusedBeforeAnyIsDecoded) {
    const std::vector<uint8_t> jpg = jpegbytes::progressiveWithScans(platform::kMaxJpegScans + 1);
    const uint64_t before = platform::jpegScansDecoded();
    std::string err;
    EXPECT_FALSE(ImageRowReader::openJPEG(jpg.data(), jpg.size(), &err));
    EXPECT_NE(err.find("more than " + std::to_string(platform::kMaxJpegScans) + " scans"), std::string::npos) << err;
    EXPECT_EQ(platform::jpegScansDecoded(), before);
}

// Cut anywhere, down to the end marker alone: where the whole decode fails the reader does not open or a
// read fails (and no read after it succeeds); where it succeeds the reader gives the same pixels.
TEST(JpegRowReader, ACutFileFailsWhereTheWholeDecodeFails) {
    const std::vector<uint8_t> jpg = jpegOf(64, 48, jpegbytes::Colours::RGB);
    for (const size_t keep : {size_t(40), jpg.size() / 3, jpg.size() / 2, jpg.size() - 40, jpg.size() - 3,
                              jpg.size() - 2, jpg.size() - 1}) {
        SCOPED_TRACE("first " + std::to_string(keep) + " of " + std::to_string(jpg.size()) + " bytes");
        const std::vector<uint8_t> cut(jpg.begin(), jpg.begin() + long(keep));
        auto whole = RasterImage::fromBytes(cut.data(), cut.size());
        auto rows = ImageRowReader::openJPEG(cut.data(), cut.size());
        std::vector<uint8_t> got;
        std::string err;
        const bool banded = rows && rowbands::readInBands(*rows, 32, got, &err);
        EXPECT_EQ(banded, whole != nullptr) << err;
        if (whole && banded) {
            EXPECT_EQ(got, whole->pixels());
        }
        if (rows && !banded) {
            EXPECT_NE(err.find("JPEG"), std::string::npos) << err;
            EXPECT_FALSE(rows->readRows(got.data(), 1)) << "after a failure";
        }
    }
    EXPECT_FALSE(RasterImage::fromBytes(jpg.data(), jpg.size() / 2)) << "the cut files must include broken ones";
}

// The declared size against the limits: a side of kMaxDecodeSide and kMaxDecodePixels in all open; one
// more of either does not. Bytes that are no JPEG are not opened either.
TEST(JpegRowReader, TheSizeLimitsAtTheirEdges) {
    const std::vector<uint8_t> jpg = jpegOf(8, 8, jpegbytes::Colours::Grey);
    ASSERT_NE(jpegbytes::frameSizeOffset(jpg), 0u);
    struct Case {
        uint32_t w, h;
        bool opens;
    };
    const uint32_t side = platform::kMaxDecodeSide;
    const Case cases[] = {{side - 1, 1, true}, {side, 1, true},       {side + 1, 1, false},
                          {1, side, true},     {1, side + 1, false},  {4096, 4095, true},
                          {4096, 4096, true},  {4097, 4096, false},   {4096, 4097, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const std::vector<uint8_t> declared = jpegbytes::withDeclaredSize(jpg, c.w, c.h);
        std::string err;
        auto rows = ImageRowReader::openJPEG(declared.data(), declared.size(), &err);
        EXPECT_EQ(bool(rows), c.opens) << err;
        if (rows) {
            EXPECT_EQ(rows->width(), c.w);
            EXPECT_EQ(rows->height(), c.h);
        } else {
            EXPECT_NE(err.find("beyond limits"), std::string::npos) << err;
        }
    }
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
    std::string err;
    EXPECT_FALSE(ImageRowReader::openJPEG(png.data(), png.size(), &err));
    EXPECT_FALSE(ImageRowReader::openJPEG(nullptr, 0));
    const uint8_t noImage[] = {1, 2, 3, 4};
    EXPECT_FALSE(ImageRowReader::open(noImage, sizeof noImage, &err));
    EXPECT_NE(err.find("not a PNG or JPEG"), std::string::npos) << err;
}
