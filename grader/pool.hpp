// Grading many submissions at once: each in a child process of its own, as many at a time
// as there are processors, under limits of memory and CPU time that keep a pathological
// submission from stopping the grading. The limits are a guard only: the instruction
// limits and budgets decide a grade; a guard that fires says so in the result.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "results.hpp"
#include "testfile.hpp"

namespace grader {

struct Guards {
  int cpuseconds = 60;          // CPU time one submission's grading may take
  std::size_t memorymb = 1024;  // memory it may take beyond what the grader held when it began
};

// Whether the memory guard can be set in this build: the address sanitizer reserves far
// more address space than any limit would leave it.
bool memoryguarded();

// Grades every submission; the results stand in the order of `paths`. `progress` is told
// after each submission how many are done.
std::vector<SubmissionResult> gradeall(const Assignment& a, const std::vector<std::string>& paths, int jobs,
                                       const Guards& guards, const std::function<void(std::size_t)>& progress);

// The same with the grading of submission k given: in its child, grade(k) gives its result
// (a text in memory graded as a submission, say). paths name the submissions in the results.
std::vector<SubmissionResult> gradeeach(const Assignment& a, const std::vector<std::string>& paths, int jobs,
                                        const Guards& guards, const std::function<SubmissionResult(std::size_t)>& grade,
                                        const std::function<void(std::size_t)>& progress);

}  // namespace grader
