// The files a grading reads and the reports it writes, checked before anything is graded: a
// report written over an input (the same file, by device and inode, so that a link or "./a"
// counts) would destroy it, and two reports of one path would leave only the last.
#pragma once

#include <string>
#include <vector>

namespace grader {

// A path with what it is to the command ("the test file", "--csv").
struct NamedPath {
  std::string what;
  std::string path;
};

// Why the reports cannot be written as named: the first report that is an input, that is
// named like a program (.vn, .s, .obj: a shell's "--html *.vn" names a submission), or that
// another report names too; empty when none is.
std::string reportclash(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& reports);

}  // namespace grader
