// The gradebook kept between gradings: the JSON report of an earlier grading read back, and
// the results graded now put in it, so that re-grading one student keeps every other row.
#pragma once

#include <string_view>
#include <vector>

#include "result.hpp"
#include "results.hpp"
#include "testfile.hpp"

namespace grader {

// The results a JSON report holds. Refused, with a sentence that says why, when it is no JSON
// report of vorn grade, or when its tests (their names and points, in order) or its file are
// not the assignment's: results of other tests cannot stand in one gradebook.
toolchain::Result<std::vector<SubmissionResult>> readstore(const Assignment& a, std::string_view text);

// The kept results with those graded now: each graded submission in the place of the kept one
// of the same path (as it was given), the others kept where they stood, new ones after them.
std::vector<SubmissionResult> merged(std::vector<SubmissionResult> kept, const std::vector<SubmissionResult>& now);

}  // namespace grader
