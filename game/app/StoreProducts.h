// The ten products the store front sells, and the order serials that name one payment of a product.
//
//   const StoreProduct* p = storeProductFor("com.quillaby.iphone.quillabyobel2");   // nil: not sold
//   std::string serial = storeOrderSerial(p->identifier, newOrderUUID());
//   // "quillaby_com.quillaby.iphone.quillabyobel2_<32 lower-case hex digits>zq"
//   storeSerialProduct(serial);   // the identifier field, or nullopt when the serial has not that shape
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StoreProduct {
    int number;              // 1 … 10
    const char* identifier;  // "com.quillaby.iphone.quillabyobel1"
    const char* name;        // the name the service shows
    const char* price;       // hundredths of the currency unit, as text
};

// In product order.
const std::vector<StoreProduct>& storeProducts();
// The product with that identifier, or nullptr.
const StoreProduct* storeProductFor(std::string_view identifier);

// 32 lower-case hexadecimal digits of a new random UUID (version 4), without hyphens.
std::string newOrderUUID();
// Replaces the source of `newOrderUUID` (an empty function: the system's random device). The harness gives
// seeded runs a seeded source so two runs write the same serials.
void setOrderUUIDSource(std::function<std::string()> source);

// "quillaby_<identifier>_<uuid>zq".
std::string storeOrderSerial(const std::string& identifier, const std::string& uuid32);
// The serial's product identifier when it has exactly the three "_"-separated fields: "quillaby", an
// identifier without "_", and 32 lower-case hexadecimal digits followed by "zq"; else nullopt.
std::optional<std::string> storeSerialProduct(std::string_view serial);
