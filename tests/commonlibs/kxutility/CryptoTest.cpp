/*
 * Holds the MD5, HMAC-SHA1, AES, zlib, gzip, Base64 and hex helpers to published vectors, round
 * trips and damaged input. Small converters turn literals into NSData and results back into text,
 * so that a failed check prints something readable. Several digest and cipher tests call both a
 * free function and a static class method, which must agree. A helper that refuses its input
 * answers a null pointer, or an empty optional for Base64, while empty input has answers of its
 * own. The tests share no state; one needs a gzip program to run and one a data file under
 * OBEL_TEST_DATA_DIR.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "KXUtility/KXCrypto.h"
#include "KXUtility/NSData+KXCategories.h"
#include "TempAppHome.h"
#include "support/NSData.h"

namespace {
using std::string;

// The length comes from the std::string, so zero bytes survive when the caller passes one; a plain
// literal is cut at its first zero byte during conversion.
NSData* bytes(const string& s) { return NSData::dataWithBytes(s.data(), s.size()); }
// Takes two digits per byte, so "0aff" gives 0x0a and 0xff. The bound i + 1 < size drops an odd
// last digit, and std::stoi throws on a pair it cannot read as hex.
NSData* fromHex(const string& hex) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return NSData::dataWithVector(out);
}
string lowerHex(const NSData* d) { return NSData_Hex::toLowerCaseHexString(d); }
// The "<nil>" marker keeps a refused decryption apart from an empty plaintext, which
// PaddingLengths relies on when n is 0.
string text(const NSData* d) { return d ? string(reinterpret_cast<const char*>(d->bytes()), d->length()) : "<nil>"; }

TEST(Crypto, MD5SuiteOfRFC1321) {
    // The 62-byte message needs a second 64-byte block, since padding adds at least 1 + 8 bytes
    // (62 + 9 = 71); the 80-byte one fills more than a block by itself.
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, digest] : suite) {
        EXPECT_EQ(lowerHex(md5Data(bytes(message))), digest) << message;
        EXPECT_EQ(lowerHex(NSData_MD5::md5(bytes(message))), digest) << message;
    }
    EXPECT_EQ(NSData_Hex::toUpperCaseHexString(md5Data(bytes("abc"))), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(md5Data(nullptr), nullptr);
}

TEST(Crypto, HMACSHA1CasesOfRFC2202) {
    struct Case {
        string key, data, code;
    };
    // key3 is shorter than the 64-byte SHA-1 block and is used as it is; key6, at 80 bytes, is
    // longer, so HMAC hashes it down to 20 bytes first.
    const string key3(20, '\xaa'), key6(80, '\xaa');
    string key4;
    for (int i = 1; i <= 25; ++i) key4.push_back(static_cast<char>(i));
    const Case cases[] = {
        {string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {key3, string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {key4, string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {key6, "Test Using Larger Than Block-Size Key - Hash Key First", "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {key6, "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lowerHex(hmacSha1Data(bytes(c.data), c.key)), c.code) << c.data;
        EXPECT_EQ(lowerHex(NSData_SHA1::sha1(bytes(c.data), c.key)), c.code) << c.data;
    }
    EXPECT_EQ(hmacSha1Data(nullptr, "k"), nullptr);
}

TEST(Crypto, HMACKeyLengthCountsBytesNotCharacters) {
    // "clé" is 3 characters but 4 bytes: all four are the key.
    EXPECT_EQ(lowerHex(hmacSha1Data(bytes("what do ya want for nothing?"), "cl\xC3\xA9")),
              "b95d693e5426a363c871eb5e7299455e452c0e9e");
    EXPECT_EQ(hmacSha1Data(bytes("x"), "")->length(), 20u);
}

TEST(Crypto, AES128ECBVectorsOfFIPS197AndSP80038A) {
    // FIPS-197 appendix C.1: one block; our output adds a block of padding.
    NSData* key = fromHex("000102030405060708090a0b0c0d0e0f");
    NSData* sealed = aesEncryptData(fromHex("00112233445566778899aabbccddeeff"), key);
    ASSERT_NE(sealed, nullptr);
    ASSERT_EQ(sealed->length(), 32u);
    EXPECT_EQ(lowerHex(sealed).substr(0, 32), "69c4e0d86a7b0430d8cdb78070b4c55a");
    EXPECT_EQ(lowerHex(aesDecryptData(sealed, key)), "00112233445566778899aabbccddeeff");

    // SP 800-38A F.1.1 (ECB-AES128 encrypt), four blocks.
    NSData* k2 = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const string plain = "6bc1bee22e409f96e93d7e117393172a" "ae2d8a571e03ac9c9eb76fac45af8e51"
                         "30c81c46a35ce411e5fbc1191a0a52ef" "f69f2445df4f9b17ad2b417be66c3710";
    const string cipher = "3ad77bb40d7a3660a89ecaf32466ef97" "f5d3d58503b9699de785895a96fdbaaf"
                          "43b1cd7f598ece23881b00e3ed030688" "7b0c785e27e8ad3f8223207104725dd4";
    NSData* s2 = NSData_AES256::AesEncrypt(fromHex(plain), k2);
    ASSERT_NE(s2, nullptr);
    ASSERT_EQ(s2->length(), 80u);
    EXPECT_EQ(lowerHex(s2).substr(0, 128), cipher);
    EXPECT_EQ(lowerHex(NSData_AES256::AesDecrypt(s2, k2)), plain);
    // The padding block alone is the encryption of sixteen 0x10 bytes.
    const string paddingBlock = "10101010101010101010101010101010";
    // ECB encrypts equal blocks to equal output wherever they stand, so the fifth block of s2 can
    // be compared with the first block of a separate call.
    EXPECT_EQ(lowerHex(s2).substr(128), lowerHex(aesEncryptData(fromHex(paddingBlock), k2)).substr(0, 32));
}

TEST(Crypto, PaddingLengths) {
    NSData* key = bytes("0123456789abcdef");
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1000u}) {
        const string plain(n, 'p');
        NSData* sealed = aesEncryptData(bytes(plain), key);
        ASSERT_NE(sealed, nullptr);
        // Padding is added even to whole blocks: n = 15 gives (0 + 1) * 16 = 16, n = 16 gives 32
        // and n = 0 gives 16. Decryption then has a padding count to read in the last byte
        // whatever the length.
        EXPECT_EQ(sealed->length(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(text(aesDecryptData(sealed, key)), plain) << n;
    }
}

TEST(Crypto, AESUsesTheFirstSixteenKeyBytesAndRefusesBadInput) {
    NSData* key = bytes("0123456789abcdef");
    NSData* longKey = bytes("0123456789abcdefIGNORED");
    NSData* plain = bytes("the save file");
    EXPECT_TRUE(aesEncryptData(plain, key)->isEqualToData(aesEncryptData(plain, longKey)));
    EXPECT_EQ(aesEncryptData(plain, bytes("0123456789abcde")), nullptr);  // 15 bytes
    EXPECT_EQ(aesEncryptData(nullptr, key), nullptr);
    EXPECT_EQ(aesEncryptData(plain, nullptr), nullptr);
    EXPECT_EQ(aesTransform(plain, key, 2), nullptr);
    EXPECT_TRUE(aesTransform(plain, key, kKXAesEncrypt)->isEqualToData(aesEncryptData(plain, key)));

    NSData* sealed = aesEncryptData(plain, key);
    // A wrong key can by chance leave valid padding, for instance a final 0x01 about once in 256
    // keys, so this result holds for these fixed inputs; other literals may need another wrong
    // key.
    EXPECT_EQ(aesDecryptData(sealed, bytes("fedcba9876543210")), nullptr);  // wrong key: bad padding
    EXPECT_EQ(aesDecryptData(NSData::dataWithBytes(sealed->bytes(), 17), key), nullptr);  // short last block
    EXPECT_EQ(aesDecryptData(NSData::dataWithBytes(sealed->bytes(), 15), key), nullptr);
    EXPECT_EQ(aesDecryptData(NSData::data(), key), nullptr);
    // A corrupted padding byte in the last block fails too.
    std::vector<uint8_t> tampered = sealed->vector();
    // Flipping one ciphertext bit scrambles its whole 16-byte block on decryption, so the padding
    // count and the bytes it covers stop agreeing.
    tampered.back() ^= 0x01;
    EXPECT_EQ(aesDecryptData(NSData::dataWithVector(tampered), key), nullptr);
}

std::vector<uint8_t> sampleBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    // Half random, half repetitive, so it compresses a little.
    for (std::size_t i = 0; i < n; ++i) v[i] = (i / 64) % 2 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(i % 7);
    return v;
}

TEST(Compression, RoundTripsAndEmptyData) {
    for (std::size_t n : {1u, 100u, 16384u, 100000u}) {
        NSData* in = NSData::dataWithVector(sampleBytes(n, static_cast<unsigned>(n)));
        NSData* z = NSData_Zip::zip(in);
        NSData* g = NSData_GZip::gzip(in);
        ASSERT_NE(z, nullptr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(z->bytes()[0], 0x78) << "zlib header";
        EXPECT_EQ(g->bytes()[0], 0x1f) << "gzip magic";
        EXPECT_TRUE(NSData_Zip::unzip(z)->isEqualToData(in)) << n;
        EXPECT_TRUE(NSData_GZip::ungzip(g)->isEqualToData(in)) << n;
        EXPECT_TRUE(NSData_GZip::ungzip(z)->isEqualToData(in)) << "ungzip reads zlib too";
        EXPECT_EQ(NSData_Zip::unzip(g), nullptr) << "unzip refuses gzip";
    }
    // Empty input gives empty output, not a stream with header and checksum, and the inflaters
    // below accept that empty data in return.
    for (auto op : {NSData_Zip::zip, NSData_GZip::gzip}) EXPECT_EQ(op(NSData::data())->length(), 0u);
    EXPECT_EQ(NSData_Zip::unzip(NSData::data())->length(), 0u);
    EXPECT_EQ(NSData_GZip::ungzip(NSData::data())->length(), 0u);
    EXPECT_EQ(NSData_Zip::zip(nullptr), nullptr);
    EXPECT_EQ(NSData_GZip::ungzip(nullptr), nullptr);
}

TEST(Compression, OutputGrowsPastTheStartingBuffer) {
    // 4 MiB of one byte deflates to a few KiB: the output grows many times by half the input length.
    NSData* in = NSData::dataWithVector(std::vector<uint8_t>(4u << 20, 'x'));
    NSData* z = NSData_Zip::zip(in);
    ASSERT_LT(z->length(), 16384u);
    EXPECT_TRUE(NSData_Zip::unzip(z)->isEqualToData(in));
}

TEST(Compression, InflatersStopAtTheirCap) {
    const std::size_t size = 1u << 20;
    NSData* in = NSData::dataWithVector(std::vector<uint8_t>(size, 0));
    NSData* z = NSData_Zip::zip(in);
    NSData* g = NSData_GZip::gzip(in);
    EXPECT_NE(NSData_Zip::unzip(z, size), nullptr);  // exactly at the cap
    // One byte over the cap gives null, not the first size - 1 bytes.
    EXPECT_EQ(NSData_Zip::unzip(z, size - 1), nullptr);
    EXPECT_NE(NSData_GZip::ungzip(g, size), nullptr);
    EXPECT_EQ(NSData_GZip::ungzip(g, size - 1), nullptr);
    EXPECT_EQ(kKXInflateLimit, 64u << 20);
}

TEST(Compression, DefaultCapRefusesABomb) {
    // 64 MiB + 1 byte of zeros, packed by the system gzip into about 64 KiB: refused within the default cap.
    NSData* bomb = NSData::dataWithContentsOfFile(string(OBEL_TEST_DATA_DIR) + "/zeros-64MiB-plus-1.gz");
    // Needed because ungzip also answers null to null: without it, an unreadable file would let
    // the last check pass.
    ASSERT_NE(bomb, nullptr);
    EXPECT_LT(bomb->length(), 128u << 10);
    EXPECT_EQ(NSData_GZip::ungzip(bomb), nullptr);
}

TEST(Compression, GarbageTruncationAndWrongWindowsAnswerNil) {
    NSData* in = NSData::dataWithVector(sampleBytes(5000, 3));
    NSData* z = NSData_Zip::zip(in);
    NSData* g = NSData_GZip::gzip(in);
    // The cuts are taken from the length of z and used for g too. For z, 2 leaves the bare header,
    // and the last cut loses a single byte of the 4-byte checksum, after all the compressed data.
    for (std::size_t cut : {std::size_t(1), std::size_t(2), std::size_t(10), z->length() / 2, z->length() - 1}) {
        EXPECT_EQ(NSData_Zip::unzip(NSData::dataWithBytes(z->bytes(), cut)), nullptr) << cut;
        EXPECT_EQ(NSData_GZip::ungzip(NSData::dataWithBytes(g->bytes(), cut)), nullptr) << cut;
    }
    EXPECT_EQ(NSData_Zip::unzip(bytes("not a zlib stream at all")), nullptr);
    // The letter g ends the \x8b escape since it is no hex digit; a letter from a to f there would
    // be read as part of it.
    EXPECT_EQ(NSData_GZip::ungzip(bytes("\x1f\x8bgarbage")), nullptr);
    // A raw deflate stream (no wrapper) is neither zlib nor gzip.
    std::vector<uint8_t> raw(z->vector().begin() + 2, z->vector().end() - 4);
    EXPECT_EQ(NSData_Zip::unzip(NSData::dataWithVector(raw)), nullptr);
    EXPECT_EQ(NSData_GZip::ungzip(NSData::dataWithVector(raw)), nullptr);
}

TEST(Compression, GzipInteroperatesWithTheSystemTool) {
    TempAppHome dir;
    const std::vector<uint8_t> original = sampleBytes(70000, 9);
    const string ours = dir.root() + "/ours.gz", theirs = dir.root() + "/theirs";
    NSData* g = NSData_GZip::gzip(NSData::dataWithVector(original));
    ASSERT_TRUE(g->writeToFile(ours, false));
    ProgramRun un = runProgram({"gzip", "-dc", ours});
    ASSERT_EQ(un.exitCode, 0) << "gzip -d rejected our stream";
    EXPECT_EQ(un.out, string(original.begin(), original.end()));

    ASSERT_TRUE(NSData::dataWithVector(original)->writeToFile(theirs, false));
    ProgramRun packed = runProgram({"gzip", "-c", "-9", theirs});
    ASSERT_EQ(packed.exitCode, 0);
    // gzip stores the name of the file it packed in the header, so ungzip must skip an optional
    // field here. Building from the std::string keeps the zero bytes in the output.
    NSData* fromTool = bytes(packed.out);
    EXPECT_TRUE(NSData_GZip::ungzip(fromTool)->isEqualToData(NSData::dataWithVector(original)));
    EXPECT_EQ(NSData_Zip::unzip(fromTool), nullptr);
}

TEST(Encodings, Base64OfRFC4648) {
    const std::pair<const char*, const char*> vectors[] = {{"f", "Zg=="},     {"fo", "Zm8="},     {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [in, out] : vectors) EXPECT_EQ(NSData_Base64::base64(bytes(in)), std::optional<string>(out));
    // 0xFB 0xFF splits into the six-bit values 62, 63 and 60, which are +, / and 8: this covers
    // the two symbols that URL-safe Base64 replaces.
    EXPECT_EQ(NSData_Base64::base64(bytes("\xFB\xFF")), std::optional<string>("+/8="));
    // Empty data gives no string at all, unlike the hex helpers, which answer an empty string to
    // both empty and null data.
    EXPECT_EQ(NSData_Base64::base64(NSData::data()), std::nullopt);
    EXPECT_EQ(NSData_Base64::base64(nullptr), std::nullopt);
}

TEST(Encodings, HexWithFixedFormats) {
    NSData* d = fromHex("0aff");
    EXPECT_EQ(NSData_Hex::toUpperCaseHexString(d), "0AFF");
    EXPECT_EQ(NSData_Hex::toLowerCaseHexString(d), "0aff");
    EXPECT_EQ(NSData_Hex::toUpperCaseHexString(NSData::data()), "");
    EXPECT_EQ(NSData_Hex::toUpperCaseHexString(nullptr), "");
    // A "%" in the data is data, never a format.
    EXPECT_EQ(NSData_Hex::toLowerCaseHexString(bytes("%n%s")), "256e2573");
}

}  // namespace
