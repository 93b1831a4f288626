// The check of a test set before it is released: every test passes on the reference
// solution, and none passes on the stubbed reference (a test the stub passes checks nothing).
#pragma once

#include <string>
#include <vector>

#include "pool.hpp"
#include "testfile.hpp"

namespace grader {

struct CheckReport {
  std::vector<std::string> findings;  // one line per test reported
};

CheckReport checktests(const Assignment& a, const std::string& reference, const Guards& guards);

}  // namespace grader
