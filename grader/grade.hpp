// Grading one submission against every test of an assignment, in this process.
#pragma once

#include <string>

#include "results.hpp"
#include "testfile.hpp"

namespace grader {

// The file a submission names: itself, or for a folder the assignment's file inside it.
std::string submissionfile(const Assignment& a, const std::string& path);

// Runs every test on one submission.
SubmissionResult gradesubmission(const Assignment& a, const std::string& path);

// The same submission's result when nothing could run: every test failed with `why`.
SubmissionResult failedsubmission(const Assignment& a, const std::string& path, const std::string& why);

}  // namespace grader
