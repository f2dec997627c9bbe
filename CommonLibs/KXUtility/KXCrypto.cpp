/*
 * Encrypts, decrypts and hashes whole in-memory buffers through OpenSSL. The two AES helpers only
 * pick a direction for one shared routine; the MD5 and HMAC-SHA1 functions stand apart from it.
 * Null input or a failed library call gives nullptr, and no state is kept between calls.
 */
#include "KXUtility/KXCrypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "support/NSData.h"

namespace {
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
constexpr std::size_t kAesBlock = 16;
// EVP counts in int; larger inputs go through in pieces of this size (a multiple of the block).
constexpr std::size_t kPiece = std::size_t(1) << 30;
}  // namespace

NSData* aesTransform(const NSData* input, const NSData* key, int operation) {
    // AES-128 reads exactly 16 key bytes: the tail of a longer key is ignored, and a shorter one
    // would be read past its end.
    if (!input || !key || key->length() < kAesBlock || (operation != kKXAesEncrypt && operation != kKXAesDecrypt))
        return nullptr;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key->bytes(), nullptr,
                                  operation == kKXAesEncrypt ? 1 : 0) != 1)
        return nullptr;
    // Output room: the input plus one block, as the padding needs at most that.
    std::vector<uint8_t> out(input->length() + kAesBlock);
    std::size_t written = 0;
    for (std::size_t at = 0; at < input->length(); at += kPiece) {
        const std::size_t n = std::min(kPiece, input->length() - at);
        int got = 0;
        if (EVP_CipherUpdate(ctx.get(), out.data() + written, &got, input->bytes() + at, static_cast<int>(n)) != 1)
            return nullptr;
        written += static_cast<std::size_t>(got);
    }
    int last = 0;
    // Encrypting, this adds the padded last block: 20 input bytes give 16 from the loop and 16
    // here. Empty input skips the loop and still encrypts to 16 bytes, but decrypting it fails
    // here, as does a length that is not a multiple of 16.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) return nullptr;
    written += static_cast<std::size_t>(last);
    out.resize(written);
    return NSData::dataWithVector(std::move(out));
}

NSData* aesEncryptData(const NSData* input, const NSData* key) { return aesTransform(input, key, kKXAesEncrypt); }
NSData* aesDecryptData(const NSData* input, const NSData* key) { return aesTransform(input, key, kKXAesDecrypt); }

NSData* md5Data(const NSData* input) {
    if (!input) return nullptr;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input->bytes(), input->length(), digest, &length, EVP_md5(), nullptr) != 1) return nullptr;
    return NSData::dataWithBytes(digest, length);
}

NSData* hmacSha1Data(const NSData* message, std::string_view key) {
    if (!message || key.size() > INT_MAX) return nullptr;
    unsigned char code[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty view may hold a null pointer, which HMAC can take as no key given, so an empty key
    // passes this address with length 0.
    static const unsigned char kNoKey = 0;
    // The key length is the key's byte count (a character count would cut a non-ASCII key short).
    const void* keyBytes = key.empty() ? static_cast<const void*>(&kNoKey) : static_cast<const void*>(key.data());
    if (!HMAC(EVP_sha1(), keyBytes, static_cast<int>(key.size()), message->bytes(), message->length(), code, &length))
        return nullptr;
    return NSData::dataWithBytes(code, length);
}
