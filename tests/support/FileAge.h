// Setting a file's modification time relative to now, for tests of rules that go by a file's age (the
// clean-up of atomic writers' temporaries, the order of kept-aside copies).
//
//   setModificationAge(path, -120);           // two minutes ago (positive: in the future)
//   ageAtomicWriteTemporaries(folder, -120);  // every temporary of an atomic writer in the folder
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/SafeFile.h"

// False when the time cannot be set; links are changed themselves, not what they point to.
inline bool setModificationAge(const std::string& path, long secondsFromNow) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += secondsFromNow;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Answers how many temporaries it aged.
inline int ageAtomicWriteTemporaries(const std::string& folder, long secondsFromNow) {
    int aged = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (platform::isAtomicWriteTemporaryName(it->path().filename().string()) &&
            setModificationAge(it->path().string(), secondsFromNow))
            ++aged;
    return aged;
}
