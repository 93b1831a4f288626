// Grading one submission against every test of an assignment, in this process.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"
#include "results.hpp"
#include "testfile.hpp"

namespace grader {

// The file a submission names: itself, or for a folder the assignment's file inside it.
std::string submissionfile(const Assignment& a, const std::string& path);

// The bytes of a submission's file, or why it cannot be graded: a path that names nothing, a
// folder without the file, a file inside the folder that is a link to outside it (a link
// named on the command line is the teacher's choice, and followed), a named pipe, a device, a file
// past the bound of what is read whole.
toolchain::Result<std::string> submissiontext(const Assignment& a, const std::string& path);

// Runs every test on one submission, read from its file.
SubmissionResult gradesubmission(const Assignment& a, const std::string& path);

// Runs every test on a submission's text; file names it in diagnostics.
SubmissionResult gradetext(const Assignment& a, const std::string& path, const std::string& file,
                           std::string_view text);

// The same submission's result when nothing could run: every test failed with `why`.
SubmissionResult failedsubmission(const Assignment& a, const std::string& path, const std::string& why);

}  // namespace grader
