// The system log's line form, matched once for every test program (see LogLines.h).
#include "LogLines.h"

#include <regex>
#include <sstream>

namespace obeltest {

namespace {

// The part of a system-log line before its message.
const std::regex& logLinePrefix() {
    static const std::regex prefix(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} [^\s\[]+\[\d+:\d+\] )");
    return prefix;
}

}  // namespace

std::string logMessages(const std::string& captured) {
    std::istringstream in(captured);
    std::string line, out;
    while (std::getline(in, line)) {
        std::smatch m;
        out += std::regex_search(line, m, logLinePrefix()) ? m.suffix().str() : line;
        out += '\n';
    }
    return out;
}

}  // namespace obeltest
