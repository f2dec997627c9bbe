// The system log's lines in captured standard error: "2026-12-15 03:17:04.123 program[pid:tid] message".
//
//   testing::internal::CaptureStderr();  …  EXPECT_EQ(obeltest::logMessages(GetCapturedStderr()), "a\nb\n");
#pragma once

#include <regex>
#include <sstream>
#include <string>

namespace obeltest {

// The part of a system-log line before its message.
inline const std::regex& logLinePrefix() {
    static const std::regex prefix(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} [^\s\[]+\[\d+:\d+\] )");
    return prefix;
}

// The messages of the lines, each followed by "\n"; a line that is not in the log's form stays whole, so a
// test comparing the result sees it.
inline std::string logMessages(const std::string& captured) {
    std::istringstream in(captured);
    std::string line, out;
    while (std::getline(in, line)) {
        std::smatch m;
        out += std::regex_search(line, m, logLinePrefix()) ? m.suffix().str() : line;
        out += '\n';
    }
    return out;
}

// Whether a program's output holds `part` anywhere.
inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace obeltest
