// A submission's result as bytes, for the pipe from the child process that graded it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "results.hpp"

namespace grader {

std::string encode(const SubmissionResult& s);
// Nothing when the bytes are not a whole result (a child that died while writing).
std::optional<SubmissionResult> decode(std::string_view bytes);

}  // namespace grader
