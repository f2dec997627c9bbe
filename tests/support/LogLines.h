// The system log's lines in captured standard error: "2026-12-15 03:17:04.123 program[pid:tid] message".
//
//   testing::internal::CaptureStderr();  …  EXPECT_EQ(obeltest::logMessages(GetCapturedStderr()), "a\nb\n");
#pragma once

#include <string>

namespace obeltest {

// The messages of the lines, each followed by "\n"; a line that is not in the log's form stays whole, so a
// test comparing the result sees it. Compiled once beside the test entry point (LogLines.cpp): the regular
// expression it matches with costs every test source that instantiates one about ten seconds of compile time
// in the sanitizer build.
std::string logMessages(const std::string& captured);

// Whether a program's output holds `part` anywhere.
inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace obeltest
