// The byte transforms the save file and the game server's protocol are built on: AES-128 in ECB mode with
// PKCS#7 padding, MD5 and HMAC-SHA1 (OpenSSL 3 EVP). Pure functions: results are new autoreleased data,
// nil on failure.
//
//   NSData* key = md5Data(NSData::dataWithBytes(uuid.data(), uuid.size()));   // 16 bytes
//   NSData* sealed = aesEncryptData(plain, key);                              // length rounded up to 16, +16 when already whole
//   NSData* back = aesDecryptData(sealed, key);                               // nil for a wrong key (bad padding) or length
//
// ECB is what the stored files and the server's wire format use; it is kept for them, not chosen anew.
#pragma once

#include <string_view>

class NSData;

enum : int { kKXAesEncrypt = 0, kKXAesDecrypt = 1 };

// AES-128-ECB with PKCS#7 padding under the first 16 key bytes. Nil for nil input, a key shorter than 16
// bytes, an operation other than 0 or 1, or a failed decipher (length not a multiple of 16, bad padding).
NSData* aesTransform(const NSData* input, const NSData* key, int operation);
NSData* aesEncryptData(const NSData* input, const NSData* key);
NSData* aesDecryptData(const NSData* input, const NSData* key);
// The 16-byte MD5 digest; nil for nil input.
NSData* md5Data(const NSData* input);
// The 20-byte HMAC-SHA1 code under the key text's UTF-8 bytes (their count in bytes is the key length);
// nil for nil input.
NSData* hmacSha1Data(const NSData* message, std::string_view key);
