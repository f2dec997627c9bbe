// The pictures of the gold shop.
#pragma once

#include "art/Art.h"

#include <string>

namespace content {

// The picture for one of these names at a scale; false for any other name.
bool drawGoldShopArt(const std::string& name, int width, int height, int scale, Picture* out);

// The price of store product `number` (1 to 10) as a picture shows it: the store's price in whole currency
// units ("600" hundredths: "6"; "1250": "12.50"); empty for a number the store does not sell.
std::string storePriceText(int number);

}  // namespace content
