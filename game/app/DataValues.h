// Reading the game's definition and level files, which are outside data even when they come from our own
// bundle: regular files within a size cap, and numbers (given as numbers or as numeric text) checked before
// they become floats.
//
//   std::vector<uint8_t> bytes;
//   if (readRegularFile(path, 8u << 20, bytes)) ...     // false for a folder, a missing or too large file
//   float t = definitionFloat(entry["key_time"]);      // 0 for a missing, non-numeric or non-finite value
// Integers and booleans read through Value's own conversions (intValue, boolValue), which saturate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Value;

// Reads the whole file when it is a regular file of at most `maxBytes`.
bool readRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out);

// The value as a float by Foundation's number-or-text conversion; 0 when missing, not finite or beyond the
// range of a float.
float definitionFloat(const Value& v);
