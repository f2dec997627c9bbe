// Keyed archives of the game's own records (the save record, the settings records): the classes are
// registered with the archiver once, and a record is archived to bytes or decoded from bytes checked
// against the class the caller expects.
//
//   std::vector<uint8_t> bytes = GameArchive::archive(record);        // empty on failure
//   LoginInfo* back = GameArchive::unarchive<LoginInfo>(bytes);        // autoreleased; nil when the bytes
//                                                                      // are no archive of that class
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/NSObject.h"

namespace GameArchive {

// Registers every archivable class of the game (idempotent).
void registerClasses();

std::vector<uint8_t> archive(NSObject* root);
// The root object (autoreleased), or nil for a broken archive.
NSObject* unarchiveObject(const uint8_t* bytes, std::size_t length);

template <class T>
T* unarchive(const std::vector<uint8_t>& bytes) {
    return dynamic_cast<T*>(unarchiveObject(bytes.data(), bytes.size()));
}

}  // namespace GameArchive
