// Feeds arbitrary bytes to the save-file reader as the enciphered file: deciphering under a fixed key
// (MD5 of "fuzz") and decoding the record. Nothing may crash, hang, leak or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/GameSaveInfos.h"
#include "app/SaveFile.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > SaveFile::kMaxFileSize) return 0;  // the reader refuses such files before deciphering
    {
        AutoreleasePool pool;
        static const SaveFile::Key key = SaveFile::md5KeyOfText("fuzz");
        const std::vector<uint8_t> bytes(data, data + size);
        if (GameSaveInfos* s = SaveFile::decode(bytes, key)) {
            s->getTotalStars();
            s->levelIsLockPack(0, 1);
        }
    }
    SharedInstances::resetAll();
    return 0;
}
