// Records whose data the game never writes itself takes an exact number of bytes, as the save file
// measures it (SaveFile::outsideBytes): for tests of the save's size limit.
//
//   outsidedata::pad(record, SaveFile::kMaxOutsideBytes);   // at the limit
#pragma once

#include <cstddef>
#include <string>

#include "app/GameSaveInfos.h"
#include "app/SaveFile.h"
#include "support/NSString.h"

namespace outsidedata {

// A text of 2,000 characters of its own (the writer keeps equal texts once).
inline NSString* note(std::size_t i) {
    std::string text = std::to_string(i);
    text.resize(2000, 'n');
    return NSString::stringWithUTF8String(text);
}

// Texts of 2,000 characters under keys the game does not write until less than one more and 600 bytes are
// left, then one text whose length makes up the rest: between 500 and 2,600 characters, within what a
// save's JSON takes (a character is a byte, and the length of such a text is written in 3 bytes).
inline void pad(GameSaveInfos* s, std::size_t bytes) {
    AutoreleasePool pool;
    const std::size_t bare = SaveFile::outsideBytes(s);
    s->setOtherInfo("note0", note(0));
    const std::size_t each = SaveFile::outsideBytes(s) - bare;
    std::size_t i = 1;
    for (; bare + (i + 3) * (each + 3) < bytes; ++i) s->setOtherInfo("note" + std::to_string(i), note(i));
    std::size_t now = SaveFile::outsideBytes(s);
    for (; now + each + 600 < bytes; ++i) {
        s->setOtherInfo("note" + std::to_string(i), note(i));
        now = SaveFile::outsideBytes(s);
    }
    std::string last(500, 'l');
    for (int round = 0; round < 3; ++round) {
        s->setOtherInfo("last", NSString::stringWithUTF8String(last));
        now = SaveFile::outsideBytes(s);
        if (now == bytes) return;
        last.resize(last.size() + bytes - now, 'l');
    }
}

}  // namespace outsidedata
