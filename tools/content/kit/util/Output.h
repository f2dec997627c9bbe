// Writing the kit's files through platform::writeOutputFile: folders made as needed, a file rewritten only
// when its bytes change (so an unchanged output keeps its time and nothing after it rebuilds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// False, with a message on stderr, when the file cannot be written.
bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeOutput(const std::string& path, const std::string& text);
// Touches a stamp file (the build's record that a step ran).
bool writeStamp(const std::string& path);

}  // namespace content
