// The common library's data categories, as free functions on `NSData` (the receiver comes first). Results
// are new autoreleased data; nil input and failures answer nil.
//
//   NSData* packed = NSData_GZip::gzip(data);                 // read by `gzip -d`
//   NSData* back = NSData_GZip::ungzip(packed);               // gzip or zlib input
//   std::string id = NSData_Hex::toUpperCaseHexString(NSData_MD5::md5(data));   // 32 hex digits
//
// The inflaters stop at `maxLength` bytes of output (64 MiB unless the caller asks otherwise) and answer
// nil beyond it, so a small hostile stream cannot grow without bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class NSData;

constexpr std::size_t kKXInflateLimit = 64u << 20;

namespace NSData_AES256 {
// AES-128-ECB (despite the name) under the first 16 key bytes; see aesTransform.
NSData* AesEncrypt(const NSData* data, const NSData* key);
NSData* AesDecrypt(const NSData* data, const NSData* key);
}  // namespace NSData_AES256

namespace NSData_Zip {
// A zlib stream at the default level; empty data gives empty data.
NSData* zip(const NSData* data);
// Inflates a zlib stream (a gzip stream is refused); empty data gives empty data.
NSData* unzip(const NSData* data, std::size_t maxLength = kKXInflateLimit);
}  // namespace NSData_Zip

namespace NSData_GZip {
// A gzip stream at the default level; empty data gives empty data.
NSData* gzip(const NSData* data);
// Inflates a gzip or a zlib stream; empty data gives empty data.
NSData* ungzip(const NSData* data, std::size_t maxLength = kKXInflateLimit);
}  // namespace NSData_GZip

namespace NSData_MD5 {
NSData* md5(const NSData* data);
}  // namespace NSData_MD5

namespace NSData_SHA1 {
// The keyed HMAC-SHA1 (not a plain SHA-1 digest), 20 bytes.
NSData* sha1(const NSData* data, std::string_view key);
}  // namespace NSData_SHA1

namespace NSData_Base64 {
// Padded standard base64 without line breaks; none for nil or empty data.
std::optional<std::string> base64(const NSData* data);
}  // namespace NSData_Base64

// Hex text with fixed formats: two digits per byte, "" for nil or empty data.
namespace NSData_Hex {
std::string toLowerCaseHexString(const NSData* data);
std::string toUpperCaseHexString(const NSData* data);
}  // namespace NSData_Hex
