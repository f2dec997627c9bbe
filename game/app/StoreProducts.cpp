/*
 * Holds the fixed product list and builds and parses the serials that tie one payment to one
 * product. `storeOrderSerial` joins a product identifier with a fresh id from `newOrderUUID`, and
 * `storeSerialProduct` takes the identifier back out after checking the shape, without asking
 * whether the product is sold.
 */
#include "StoreProducts.h"

#include <array>
#include <cstdint>
#include <random>
#include <utility>

namespace {

// The one source shared by `newOrderUUID` and `setOrderUUIDSource`; empty until set.
std::function<std::string()>& orderUUIDSource() {
    static std::function<std::string()> source;
    return source;
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

const std::vector<StoreProduct>& storeProducts() {
    static const std::vector<StoreProduct> products = {
        {1, "com.quillaby.iphone.quillabyobel1", "2000金币", "600"},
        {2, "com.quillaby.iphone.quillabyobel2", "11358金币", "3000"},
        {3, "com.quillaby.iphone.quillabyobel3", "273388金币", "64800"},
        {4, "com.quillaby.iphone.quillabyobel4", "4000金币再送288", "1200"},
        {5, "com.quillaby.iphone.quillabyobel5", "5点生命值", "600"},
        {6, "com.quillaby.iphone.quillabyobel6", "VIP无限生命", "1200"},
        {7, "com.quillaby.iphone.quillabyobel7", "3个虎口脱险", "1200"},
        {8, "com.quillaby.iphone.quillabyobel8", "3个炸弹球", "600"},
        {9, "com.quillaby.iphone.quillabyobel9", "3个激光球", "600"},
        {10, "com.quillaby.iphone.quillabyobel10", "3个吃豆球", "600"},
    };
    return products;
}

// The pointer stays valid for the program's run, as the list is a static that is never changed.
const StoreProduct* storeProductFor(std::string_view identifier) {
    for (const StoreProduct& p : storeProducts())
        if (identifier == p.identifier) return &p;
    return nullptr;
}

std::string newOrderUUID() {
    // A replacement source's text is returned unchecked, so it must itself supply 32 lower-case
    // hex digits.
    if (const std::function<std::string()>& source = orderUUIDSource()) return source();
    std::random_device device;
    std::array<uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t r = device();
        // Splits each 32-bit draw into four bytes, lowest first: 0x11223344 gives 44, 33, 22, 11.
        for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    // Keeps the low four bits: 0xab becomes 0x4b.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // the variant of RFC 4122
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0f]);
    }
    return out;
}

void setOrderUUIDSource(std::function<std::string()> source) { orderUUIDSource() = std::move(source); }

std::string storeOrderSerial(const std::string& identifier, const std::string& uuid32) {
    return "quillaby_" + identifier + "_" + uuid32 + "zq";
}

std::optional<std::string> storeSerialProduct(std::string_view serial) {
    constexpr std::string_view kWord = "quillaby_";
    if (serial.size() > 256 || serial.substr(0, kWord.size()) != kWord) return std::nullopt;
    const std::string_view rest = serial.substr(kWord.size());
    // Cuts at the first "_", so an identifier containing one leaves a tail of the wrong length and
    // is refused.
    const std::size_t cut = rest.find('_');
    if (cut == std::string_view::npos || cut == 0) return std::nullopt;
    const std::string_view identifier = rest.substr(0, cut), tail = rest.substr(cut + 1);
    // 32 digits plus the two letters make 34.
    if (tail.size() != 34 || tail.substr(32) != "zq") return std::nullopt;
    for (char c : tail.substr(0, 32))
        if (!isLowerHex(c)) return std::nullopt;
    // Refuses control characters and spaces; the unsigned cast lets bytes from 0x80 up pass.
    for (char c : identifier)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return std::nullopt;
    return std::string(identifier);
}
