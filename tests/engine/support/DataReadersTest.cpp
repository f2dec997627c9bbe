/*
 * Checks the readers that turn files and memory blocks into malloc'd buffers: plain files, zlib
 * and gzip data, CCZ files and base64 text. Helpers build valid input with zlib itself, and tests
 * then cut, flip or mislabel bytes to reach the failure paths. Results go into a `Buffer`, which
 * frees them when it leaves scope. File readers report failure as -1, while the inflate and
 * allocating base64 calls report 0, and where the output pointer is checked after a failure it
 * must be null. The last test chains two of the steps, from base64 text through gzip to the
 * original bytes.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogLines.h"
#include "support/ZipUtils.h"
#include "support/base64.h"
#include "support/ccUtils.h"

namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<unsigned char>;

// Owns a malloc'd reader result.
struct Buffer {
    // Starts null so that a reader that never stores a result leaves nothing to free. Do not copy
    // a `Buffer`, because both copies would free the same block.
    unsigned char* p = nullptr;
    ~Buffer() { std::free(p); }
    // A result of 0 or -1 gives an empty vector without touching `p`. For a positive `n`, the
    // block must hold at least `n` bytes.
    Bytes bytes(int n) const { return n > 0 ? Bytes(p, p + n) : Bytes(); }
};

// Gives the same bytes on every run, since the seed is fixed and the unsigned arithmetic wraps at
// 32 bits. The values are the seven letters 'a' to 'g', which need under 3 bits each, so large
// inputs shrink but stay big enough to cut and damage in the middle.
Bytes pattern(size_t n) {
    Bytes b(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<unsigned char>((x >> 16) % 7 + 'a');  // compressible, not trivial
    }
    return b;
}

// Compresses in a single call. `windowBits` also picks the wrapper: 15 writes a zlib header and
// trailer, and adding 16 writes gzip ones instead.
Bytes deflateWith(const Bytes& in, int windowBits) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // `deflateBound` gives the worst-case size, so one `Z_FINISH` call can reach `Z_STREAM_END`
    // without a loop. It needs the initialised stream, hence its place after `deflateInit2`.
    Bytes out(deflateBound(&s, in.size()) + 32);
    s.next_in = const_cast<unsigned char*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    // Read before `deflateEnd`, and cuts the worst-case buffer down to the bytes really written.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}
Bytes zlibOf(const Bytes& in) { return deflateWith(in, 15); }
Bytes gzipOf(const Bytes& in) { return deflateWith(in, 15 + 16); }

// Builds a 16-byte header followed by a zlib stream: four magic bytes, type, version, four zero
// bytes and the unpacked length. Numbers are big-endian, so a length of 1000 is stored as 0, 0, 3,
// 0xE8.
Bytes cczOf(const Bytes& in, unsigned type = 0, unsigned version = 2, int64_t declared = -1) {
    // A negative `declared` means the real size. The parameter is 64 bits wide so that a length
    // such as 0xFFFFFFF0 stays positive and reaches the header unchanged.
    uint32_t len = declared < 0 ? static_cast<uint32_t>(in.size()) : static_cast<uint32_t>(declared);
    Bytes out = {'C', 'C', 'Z', '!', static_cast<unsigned char>(type >> 8), static_cast<unsigned char>(type),
                 static_cast<unsigned char>(version >> 8), static_cast<unsigned char>(version), 0, 0, 0, 0,
                 static_cast<unsigned char>(len >> 24), static_cast<unsigned char>(len >> 16),
                 static_cast<unsigned char>(len >> 8), static_cast<unsigned char>(len)};
    Bytes z = zlibOf(in);
    out.insert(out.end(), z.begin(), z.end());
    return out;
}

class TempDir {
public:
    TempDir() {
        // `mkdtemp` overwrites the trailing X characters in place, so it needs a writable string
        // of its own.
        std::string tmpl = (fs::temp_directory_path() / "obel-readers-XXXXXX").string();
        _path = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(_path); }
    std::string write(const std::string& name, const Bytes& data) const {
        fs::path p = fs::path(_path) / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed to a reader. Opening also truncates, so reusing a
        // name leaves no old tail behind.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
        return p.string();
    }
    std::string path(const std::string& name) const { return (fs::path(_path) / name).string(); }

private:
    std::string _path;
};

// Takes the characters up to the terminator and leaves the terminator out.
Bytes text(const char* s) { return Bytes(s, s + std::string(s).size()); }
}  // namespace

TEST(DataReaders, NextPowerOfTwo) {
    // Powers of two map to themselves and other values round up, as 480 does to 512. Above
    // 0x80000000 the next power is 2^32, which does not fit in 32 bits, so the result is 0.
    struct Case { uint32_t n, want; } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {480, 512}, {1024, 1024}, {1025, 2048}, {0x80000000u, 0x80000000u},
        {0x80000001u, 0},
    };
    for (auto& c : cases) EXPECT_EQ(ccNextPowerOfTwo(c.n), c.want) << c.n;
}

TEST(DataReaders, WholeFile) {
    TempDir dir;
    Bytes data = pattern(5000);
    Buffer b;
    EXPECT_EQ(ccReadWholeFile(dir.write("f.bin", data).c_str(), &b.p), 5000);
    EXPECT_EQ(b.bytes(5000), data);
    Buffer e;
    // An empty file is a success of length 0, distinct from the -1 of a missing one.
    EXPECT_EQ(ccReadWholeFile(dir.write("empty", {}).c_str(), &e.p), 0);
    Buffer m;
    m.p = reinterpret_cast<unsigned char*>(0x1);  // must be reset on failure
    EXPECT_EQ(ccReadWholeFile(dir.path("missing").c_str(), &m.p), -1);
    EXPECT_EQ(m.p, nullptr);
    EXPECT_EQ(ccReadWholeFile(nullptr, &m.p), -1);
    Buffer d;
    fs::create_directory(dir.path("folder"));
    // On Linux a folder can be opened for reading and only the read itself fails, so a successful
    // open does not prove that there is a file.
    EXPECT_EQ(ccReadWholeFile(dir.path("folder").c_str(), &d.p), -1);  // a folder is not a file
    EXPECT_EQ(d.p, nullptr);
    EXPECT_EQ(ccReadCczFile(dir.path("folder").c_str(), &d.p), -1);
    EXPECT_EQ(ccReadGzipFile(dir.path("folder").c_str(), &d.p), -1);
}

TEST(DataReaders, InflateDetectsZlibAndGzipHeaders) {
    Bytes data = pattern(100000);
    for (const Bytes& packed : {zlibOf(data), gzipOf(data)}) {
        Buffer b;
        int n = ccInflateBuffer(packed.data(), packed.size(), &b.p);
        // Stops the test on a wrong length, so the byte comparison runs only on a full result.
        ASSERT_EQ(n, 100000);
        EXPECT_EQ(b.bytes(n), data);
    }
}

TEST(DataReaders, InflateGrowsPastTheHint) {
    Bytes data = pattern(600 * 1024);
    Bytes packed = zlibOf(data);
    Buffer b;
    int n = ccInflateBuffer(packed.data(), packed.size(), &b.p);
    EXPECT_EQ(n, 614400);
    EXPECT_EQ(b.bytes(n), data);
    // A tiny hint doubles many times and still gives the same bytes; so does an exact one.
    for (unsigned hint : {0u, 1u, 7u, 614400u}) {
        Buffer h;
        EXPECT_EQ(ccInflateWithHint(packed.data(), packed.size(), &h.p, hint), 614400) << hint;
        EXPECT_EQ(h.bytes(614400), data);
    }
}

TEST(DataReaders, InflateFailsCleanlyOnBadInput) {
    Bytes data = pattern(300000);
    Bytes packed = zlibOf(data);
    Bytes corrupt = packed;
    // The low four bits of a zlib stream's first byte name the method, and 8 is deflate. Flipping
    // 0x78 gives 0x87, whose method 7 is rejected at once.
    corrupt[0] ^= 0xFF;  // bad header
    Bytes badBody = packed;
    // Starts past the two-byte zlib header, so the header is still accepted and the error has to
    // be found in the data or its checksum.
    for (size_t i = 10; i < badBody.size(); i += 97) badBody[i] ^= 0x5A;
    struct Case { const char* name; Bytes in; } cases[] = {
        {"truncated zlib", Bytes(packed.begin(), packed.begin() + packed.size() / 2)},
        {"truncated gzip", [&] { Bytes g = gzipOf(data); return Bytes(g.begin(), g.end() - 5); }()},
        {"bad header", corrupt},
        {"bad body", badBody},
        {"empty", {}},
        {"text", text("this is not compressed")},
    };
    for (auto& c : cases) {
        // The data is larger than all three hints. The cut gzip stream yields its 300000 bytes
        // before failing, so even the 262144 start has to grow first, and the grown block must not
        // be handed back.
        for (unsigned hint : {1u, 4096u, 262144u}) {
            Buffer b;
            b.p = reinterpret_cast<unsigned char*>(0x1);
            EXPECT_EQ(ccInflateWithHint(c.in.data(), c.in.size(), &b.p, hint), 0) << c.name << " hint " << hint;
            EXPECT_EQ(b.p, nullptr) << c.name;
        }
    }
}

TEST(DataReaders, GzipFile) {
    TempDir dir;
    Bytes big = pattern(1500 * 1024);  // beyond the first and second chunks
    for (const Bytes& data : {pattern(10), pattern(512 * 1024), big}) {
        Buffer b;
        int n = ccReadGzipFile(dir.write("d.gz", gzipOf(data)).c_str(), &b.p);
        ASSERT_EQ(n, static_cast<int>(data.size()));
        EXPECT_EQ(b.bytes(n), data);
    }
    Buffer missing;
    EXPECT_EQ(ccReadGzipFile(dir.path("none.gz").c_str(), &missing.p), -1);
    EXPECT_EQ(missing.p, nullptr);
    Bytes g = gzipOf(big);
    Buffer cut;
    EXPECT_EQ(ccReadGzipFile(dir.write("cut.gz", Bytes(g.begin(), g.begin() + g.size() / 2)).c_str(), &cut.p), -1);
    EXPECT_EQ(cut.p, nullptr);
    Bytes crc = g;
    // The checksum fills the first four of the last eight bytes, so the sixth from the end lies
    // inside it. The data itself still unpacks in full, and the reader has to give up that output
    // when the checksum disagrees.
    crc[crc.size() - 6] ^= 0xFF;  // damaged checksum
    Buffer bad;
    EXPECT_EQ(ccReadGzipFile(dir.write("crc.gz", crc).c_str(), &bad.p), -1);
    EXPECT_EQ(bad.p, nullptr);
}

TEST(DataReaders, CczFiles) {
    TempDir dir;
    Bytes data = pattern(1000);
    // The declared length must match exactly: for 1000 bytes of data, both 1500 and 999 are
    // refused. 0xFFFFFFF0 is 4294967280, more than the `int` result could report. Versions 0 and 2
    // pass while 3 fails, and type 1 is refused.
    struct Case { const char* name; Bytes file; int want; } cases[] = {
        {"version 2 type 0", cczOf(data, 0, 2), 1000},
        {"version 0", cczOf(data, 0, 0), 1000},
        {"version 3", cczOf(data, 0, 3), -1},
        {"type 1", cczOf(data, 1, 2), -1},
        {"bad magic", [&] { Bytes f = cczOf(data); f[3] = '?'; return f; }(), -1},
        {"shorter than its header", Bytes{'C', 'C', 'Z', '!', 0, 0, 0, 2}, -1},
        {"header only", [&] { Bytes f = cczOf(data); f.resize(16); return f; }(), -1},
        {"declares more than it holds", cczOf(data, 0, 2, 1500), -1},
        {"declares less than it holds", cczOf(data, 0, 2, 999), -1},
        {"absurd length", cczOf(data, 0, 2, 0xFFFFFFF0), -1},
        {"truncated body", [&] { Bytes f = cczOf(data); f.resize(f.size() - 8); return f; }(), -1},
        {"empty file", {}, -1},
    };
    for (auto& c : cases) {
        Buffer b;
        int n = ccReadCczFile(dir.write("x.ccz", c.file).c_str(), &b.p);
        EXPECT_EQ(n, c.want) << c.name;
        if (c.want > 0) {
            EXPECT_EQ(b.bytes(n), data) << c.name;
        } else {
            EXPECT_EQ(b.p, nullptr) << c.name;
        }
    }
    Buffer missing;
    EXPECT_EQ(ccReadCczFile(dir.path("nope.ccz").c_str(), &missing.p), -1);
}

TEST(DataReaders, Base64Decode) {
    // Four characters carry three bytes, and padding closes a shorter group: "TWE=" gives two
    // bytes and "TQ==" one. "T===" holds only 6 of the 8 bits a byte needs, which is the one case
    // here that returns 1. Line breaks, spaces and "!" are skipped.
    struct Case { const char* in; int result; const char* bytes; } cases[] = {
        {"TWFu", 0, "Man"},
        {"TWE=", 0, "Ma"},
        {"TQ==", 0, "M"},
        {"TWFuTQ", 0, "Man"},  // pending characters without padding are dropped
        {"TW\nFu\r\n T Q = =", 0, "ManM"},
        {"T===", 1, ""},
        {"TWFu=TWFu", 0, "Man"},  // the first "=" ends the text
        {"", 0, ""},
        {"!!!", 0, ""},
    };
    for (auto& c : cases) {
        unsigned char out[16] = {};
        // A value no case produces, so the comparison below fails unless the decoder stores a
        // length, even for empty or incomplete input.
        unsigned int len = 99;
        Bytes in = text(c.in);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ccBase64DecodeInto(in.data(), in.size(), out, sizeof(out), &len), c.result) << c.in;
        std::string err = testing::internal::GetCapturedStderr();
        // Success must stay silent, and only the incomplete case may log.
        EXPECT_EQ(err.empty(), c.result == 0) << c.in;
        if (c.result == 1) {
            EXPECT_EQ(obeltest::logMessages(err), "base64Decode: encoding incomplete: at least 2 bits missing\n");
        }
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), len), c.bytes) << c.in;
    }
}

TEST(DataReaders, Base64DecodeIntoNeverWritesPastItsArea) {
    Bytes in = text("TWFuTWFuTWE=");
    unsigned char out[8];
    std::fill(std::begin(out), std::end(out), 0xEE);
    unsigned int len = 0;
    // The text decodes to the 8 bytes "ManManMa". With room for 4, the decoder stores "ManM",
    // reports 2 and leaves the fifth byte at its 0xEE fill. An area of exactly 8 then succeeds, so
    // a full buffer alone is not an error.
    EXPECT_EQ(ccBase64DecodeInto(in.data(), in.size(), out, 4, &len), 2);
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(out[4], 0xEE);
    EXPECT_EQ(ccBase64DecodeInto(in.data(), in.size(), out, 8, &len), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), len), "ManManMa");
}

TEST(DataReaders, DecodeBase64Allocates) {
    Bytes in = text("TWFu");
    Buffer b;
    EXPECT_EQ(ccDecodeBase64(in.data(), in.size(), &b.p), 3);
    EXPECT_EQ(b.bytes(3), text("Man"));
    // Every length fits the integer-sized buffer, including the longest output per input length.
    for (unsigned n = 1; n <= 64; ++n) {
        Bytes t(n, 'A');
        Buffer r;
        int got = ccDecodeBase64(t.data(), n, &r.p);
        // The division comes first because only whole groups of four count: 7 characters give 3
        // bytes, not 5, and 1 to 3 characters give none.
        EXPECT_EQ(got, static_cast<int>(n / 4 * 3)) << n;
    }
    Bytes bad = text("T===");
    Buffer f;
    // Both streams are captured because the failure writes to each. The stdout line is compared,
    // and the stderr text is read back only to end its capture.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ccDecodeBase64(bad.data(), bad.size(), &f.p), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Base64Utils: error decoding\n");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.p, nullptr);
    // A base64 gzip image as particle files embed it: decode, then inflate.
    Bytes image = pattern(4000);
    Bytes gz = gzipOf(image);
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string enc;
    for (size_t i = 0; i < gz.size(); i += 3) {
        // Packs three bytes into 24 bits, with 0 for those past the end, then cuts them into four
        // 6-bit indexes. "Man" is 0x4D616E, which splits into 19, 22, 5 and 46, or "TWFu". A last
        // group of one byte gets two "=" and one of two bytes gets a single "=".
        uint32_t v = gz[i] << 16 | (i + 1 < gz.size() ? gz[i + 1] << 8 : 0) | (i + 2 < gz.size() ? gz[i + 2] : 0);
        enc += alphabet[v >> 18 & 63];
        enc += alphabet[v >> 12 & 63];
        enc += i + 1 < gz.size() ? alphabet[v >> 6 & 63] : '=';
        enc += i + 2 < gz.size() ? alphabet[v & 63] : '=';
        // `i` moves in threes, so this is true after each 19th group and breaks the text into
        // lines of 76 characters, which the decoder has to skip.
        if (i % 57 == 54) enc += '\n';
    }
    Buffer dec, inf;
    int dn = ccDecodeBase64(reinterpret_cast<const unsigned char*>(enc.data()), enc.size(), &dec.p);
    // Must hold before the next call, which takes `dn` as the size of its input.
    ASSERT_EQ(dn, static_cast<int>(gz.size()));
    int in2 = ccInflateBuffer(dec.p, dn, &inf.p);
    ASSERT_EQ(in2, 4000);
    EXPECT_EQ(inf.bytes(in2), image);
}
