// Save dumps (the JSON savetool dump prints) that the save could not hold, for the tests of the tools that
// read them: one list past its count limit, and a record within every count that passes the save's size.
#pragma once

#include <string>

namespace oversizedrecords {

// 100,000 clothes parts, the list on line 2: a save of more than a megabyte the game could never read back.
inline std::string partsPastTheLimit() {
    std::string parts;
    for (int i = 0; i < 100000; ++i) parts += (i ? "," : "") + std::to_string(i % 1000);
    return "{\"record\": {\"totalGoldCount\": 500,\n\"ownParts\": [" + parts + "]}}";
}

// 300 texts of 4 KiB in allOtherInfos: within every count limit, larger than a save may be.
inline std::string largerThanASave() {
    std::string notes;
    for (int i = 0; i < 300; ++i)
        notes += (i ? ",\"n" : "\"n") + std::to_string(i) + "\": \"" + std::to_string(i) + std::string(4090, 'x') + "\"";
    return "{\"record\": {\"allOtherInfos\": {" + notes + "}}}";
}

}  // namespace oversizedrecords
