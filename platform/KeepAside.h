// Keeping a file that cannot be read out of the way without ever losing it: it is renamed beside itself
// to "<name>.<tag>-<UTC time>" (a counter appended when that name exists), never over another file.
//
//   auto aside = platform::keepFileAside(path, "unreadable", 3);   // keeps the newest three such files
//   if (!aside) { /* could not be moved: do not write over it */ }
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Renames the entry at `path` to "<path>.<tag>-YYYYMMDDTHHMMSSZ[-n]" (time from the wall clock) and
// flushes the folder. With `keepNewest` > 0, the file just moved is kept with the newest `keepNewest` − 1
// others of that tag (by modification time, then name); older ones are removed. Answers the new path, or
// nullopt when nothing was moved.
std::optional<std::string> keepFileAside(const std::string& path, const std::string& tag, std::size_t keepNewest = 0);

// The kept-aside files of `path` with that tag, oldest first: by modification time, then by name (not by
// the time stamp in their names, which a clock that ran ahead once would have made wrong).
std::vector<std::string> keptAsideFiles(const std::string& path, const std::string& tag);

namespace testing {
// While the hook answers true for a path, `keepFileAside` of that path moves nothing and answers nullopt, as
// it does when the folder takes no new name. A process that may write anywhere (root) meets no such folder,
// so tests of the callers' "could not be kept aside" roads use this. Empty function: no fault.
void setKeepAsideFault(std::function<bool(const std::string& path)> fault);
}  // namespace testing

}  // namespace platform
