// The stubbed reference: the reference solution's globals, constants, functions and macros
// with every body `return 0`, and a main. A test that this program passes checks nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace grader {

// The stub's source, or nothing when the reference does not compile.
std::optional<std::string> stubsource(std::string_view reference);

}  // namespace grader
