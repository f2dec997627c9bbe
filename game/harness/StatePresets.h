// The player's state a harness run starts from: a record (--save FILE.json, the JSON `savetool dump`
// prints) and user defaults (--defaults FILE.plist, a property list of the game's settings keys), written
// into the run's data folder through the game's own save code and defaults before start-up reads them.
//
//   std::string error;
//   if (!harness::presetPlayerState(options, dataFolder, &error)) ...   // exit 2 with the message
//
// User defaults keys, each with its type (anything else is refused with its key):
//   com.varel.pelvanox.isNotFirstRun, FIRST_SET_FULL_PUSH_YES, is_Full_Push   true / false
//   REACH_GUIDE_TYPE (the highest tutorial reached)                           a whole number, 0 to 1000
//   START_PROP_INFO, LAST_LOGIN_INFO, LastL_Failed_Info                        data: the game's archive of
//                                                                             the start props, the login
//                                                                             days, the easy-mode record
//   SEND_FRIEND_ARRAY (friends given a life today)                            a list of texts
#pragma once

#include <cstddef>
#include <string>

#include "harness/HarnessOptions.h"
#include "support/Value.h"

namespace harness {

// A defaults file larger than this is refused unread.
constexpr std::size_t kMaxDefaultsFileBytes = 1u << 20;

// Reads and checks a --defaults file: the dictionary to preset, or null with the reason.
Value readDefaultsFile(const std::string& path, std::string* error);
// Checks a defaults dictionary already read; false with "KEY: reason".
bool checkDefaults(const Value& defaults, std::string* error);

// Writes what --save and --defaults name into the data folder (the application home); true when neither
// is given. Done before the game starts, so its start-up reads them as a player's own.
bool presetPlayerState(const HarnessOptions& options, const std::string& dataFolder, std::string* error);

}  // namespace harness
