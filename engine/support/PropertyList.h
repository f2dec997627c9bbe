// Property lists (XML or binary) read into a Value and written from one.
//
// Usage:
//   Value v = PropertyList::readFile("sheet.plist");     // null Value when unreadable or malformed
//   v["frames"]["ball.png"]["frame"].stringValue();
//   PropertyList::writeFile(v, path, PropertyList::Format::Binary);
//   NSDictionary* d = NSDictionary::dictionaryWithContentsOfFile(path);  // the same reader
// A UID (keyed archives) reads as the one-key dictionary {"CF$UID": n}, and such a dictionary is
// written back as a UID. Input is checked before parsing: nesting deeper than Value::kMaxDepth and
// binary lists whose shared references would expand beyond a sane size are rejected.
// Plists cannot hold null: writing a null Value (also inside containers) fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Value.h"

class NSObject;

class PropertyList {
public:
    enum class Format { XML, Binary };

    static Value read(const void* bytes, std::size_t length, bool* ok = nullptr);
    static Value readFile(const std::string& path, bool* ok = nullptr);
    // The encoded bytes; empty (and *ok false) when the value cannot be written.
    static std::vector<uint8_t> write(const Value& value, Format format, bool* ok = nullptr);
    // Writes through a temporary file renamed into place.
    static bool writeFile(const Value& value, const std::string& path, Format format = Format::XML);

    // The number of objects a binary list declares in its trailer, read without parsing anything else; 0
    // when the bytes are no binary list. A reader that knows how much it can use refuses a larger list
    // before paying for its parse.
    static uint64_t binaryObjectCount(const void* bytes, std::size_t length);

    // The bytes a binary list would take with every offset, object reference and UID written 4 bytes wide:
    // a writer widens them with the list's size and object count (up to 4 bytes below 4 GiB), so this is
    // the most the same objects can take inside any larger list holding them. 0 for bytes that are no
    // well-formed binary list.
    static uint64_t widestBinarySize(const void* bytes, std::size_t length);

    // The same as Foundation objects (autoreleased; mutable containers); nil on failure.
    static NSObject* objectWithBytes(const void* bytes, std::size_t length);
    static NSObject* objectWithContentsOfFile(const std::string& path);

    // Files and byte blocks larger than this are refused unread: a property list holds settings, levels
    // and sheets, and a binary list may expand many times over in memory.
    static constexpr std::size_t kMaxFileSize = 16u << 20;
};
