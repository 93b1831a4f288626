// The progress bar of a long command (grading, a race) on standard error, drawn only when it
// is a terminal, at most once a percent, and taken off when the work is done.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

class Progress {
 public:
  Progress(std::string label, std::uint64_t total);
  // Shows that `done` of the total are done; takes the bar off at the total.
  void operator()(std::uint64_t done);
  // Takes the bar off the terminal, as after work that stopped short.
  void clear() const;

 private:
  std::string label_;
  std::uint64_t total_;
  bool shown_;
  std::uint64_t percent_ = 101;  // the percent last drawn; none yet
};

}  // namespace vorn
