#include "KXUtility/NSData+KXCategories.h"

#include <zlib.h>

#include <climits>
#include <vector>

#include "KXUtility/KXCrypto.h"
#include "support/NSData.h"
#include "support/base64.h"

namespace {

constexpr std::size_t kDeflateStep = 16384;

// Deflates the whole input with the given window bits (15 zlib, 31 gzip), growing the output 16 KiB at a
// time while deflate fills it.
NSData* deflateData(const NSData* data, int windowBits) {
    if (!data) return nullptr;
    if (data->length() == 0) return NSData::data();
    if (data->length() > UINT_MAX) return nullptr;
    z_stream s{};
    if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    s.next_in = const_cast<Bytef*>(data->bytes());
    s.avail_in = static_cast<uInt>(data->length());
    std::vector<uint8_t> out(kDeflateStep);
    int rc = Z_OK;
    do {
        if (s.total_out >= out.size()) out.resize(out.size() + kDeflateStep);
        s.next_out = out.data() + s.total_out;
        s.avail_out = static_cast<uInt>(out.size() - s.total_out);
        rc = deflate(&s, Z_FINISH);
    } while (rc != Z_STREAM_END && rc != Z_STREAM_ERROR && s.avail_out == 0);
    const std::size_t total = s.total_out;
    deflateEnd(&s);
    if (rc != Z_STREAM_END) return nullptr;
    out.resize(total);
    return NSData::dataWithVector(std::move(out));
}

// Inflates with the given window bits (15 zlib only, 47 gzip or zlib). The output starts at one and a half
// times the input and grows by half the input (at least 1 KiB) while inflate fills it, up to `maxLength`.
NSData* inflateData(const NSData* data, int windowBits, std::size_t maxLength) {
    if (!data) return nullptr;
    if (data->length() == 0) return NSData::data();
    if (data->length() > UINT_MAX) return nullptr;
    const std::size_t half = data->length() / 2;
    // A growth step of 0 (one-byte input) could never make room; 1 KiB keeps small inputs moving.
    const std::size_t step = half < 1024 ? 1024 : half;
    std::vector<uint8_t> out(std::min(data->length() + half, maxLength));
    z_stream s{};
    if (inflateInit2(&s, windowBits) != Z_OK) return nullptr;
    s.next_in = const_cast<Bytef*>(data->bytes());
    s.avail_in = static_cast<uInt>(data->length());
    int rc = Z_OK;
    for (;;) {
        if (s.total_out >= out.size()) {
            if (out.size() >= maxLength) {  // full at the cap and not yet finished
                rc = Z_MEM_ERROR;
                break;
            }
            out.resize(std::min(out.size() + step, maxLength));
        }
        s.next_out = out.data() + s.total_out;
        s.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - s.total_out, UINT_MAX));
        rc = inflate(&s, Z_SYNC_FLUSH);
        if (rc != Z_OK) break;
    }
    const std::size_t total = s.total_out;
    const bool ended = inflateEnd(&s) == Z_OK;
    if (rc != Z_STREAM_END || !ended) return nullptr;
    out.resize(total);
    return NSData::dataWithVector(std::move(out));
}

std::string hex(const NSData* data, const char* digits) {
    std::string out;
    if (!data) return out;
    out.reserve(data->length() * 2);
    for (std::size_t i = 0; i < data->length(); ++i) {
        out.push_back(digits[data->bytes()[i] >> 4]);
        out.push_back(digits[data->bytes()[i] & 15]);
    }
    return out;
}

}  // namespace

namespace NSData_AES256 {
NSData* AesEncrypt(const NSData* data, const NSData* key) { return aesTransform(data, key, kKXAesEncrypt); }
NSData* AesDecrypt(const NSData* data, const NSData* key) { return aesTransform(data, key, kKXAesDecrypt); }
}  // namespace NSData_AES256

namespace NSData_Zip {
NSData* zip(const NSData* data) { return deflateData(data, MAX_WBITS); }
NSData* unzip(const NSData* data, std::size_t maxLength) { return inflateData(data, MAX_WBITS, maxLength); }
}  // namespace NSData_Zip

namespace NSData_GZip {
NSData* gzip(const NSData* data) { return deflateData(data, MAX_WBITS + 16); }
NSData* ungzip(const NSData* data, std::size_t maxLength) { return inflateData(data, MAX_WBITS + 32, maxLength); }
}  // namespace NSData_GZip

namespace NSData_MD5 {
NSData* md5(const NSData* data) { return md5Data(data); }
}  // namespace NSData_MD5

namespace NSData_SHA1 {
NSData* sha1(const NSData* data, std::string_view key) { return hmacSha1Data(data, key); }
}  // namespace NSData_SHA1

namespace NSData_Base64 {
std::optional<std::string> base64(const NSData* data) {
    if (!data || data->length() == 0) return std::nullopt;
    return ccEncodeBase64(data->bytes(), data->length());
}
}  // namespace NSData_Base64

namespace NSData_Hex {
std::string toLowerCaseHexString(const NSData* data) { return hex(data, "0123456789abcdef"); }
std::string toUpperCaseHexString(const NSData* data) { return hex(data, "0123456789ABCDEF"); }
}  // namespace NSData_Hex
