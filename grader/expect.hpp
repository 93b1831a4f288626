// The comparison of what a program printed with what a test expects.
#pragma once

#include <string>
#include <string_view>

#include "testfile.hpp"

namespace grader {

// Why the output does not meet the test's expectation; empty when it does (or when the test
// compares no output).
std::string mismatch(const Test& t, std::string_view output);

// The text with the trailing blanks of each line and the trailing empty lines taken off,
// as expect_trimmed compares both sides.
std::string trimmed(std::string_view text);

// Why RE2 refuses a pattern; empty when it takes it.
std::string regexerror(const std::string& pattern);

}  // namespace grader
