/*
 * Draws a bar over itself on one terminal line: each drawing starts with a carriage return, and
 * the call that reaches the total blanks the line again.
 */
#include "progress.hpp"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace vorn {

namespace {

constexpr std::uint64_t barWidth = 40;

}  // namespace

Progress::Progress(std::string label, std::uint64_t total)
    : label_(std::move(label)), total_(total), shown_(isatty(STDERR_FILENO) != 0) {}

void Progress::operator()(std::uint64_t done) {
  if (!shown_) return;
  const std::uint64_t filled = total_ == 0 ? barWidth : done * barWidth / total_;
  const std::uint64_t percent = total_ == 0 ? 100 : done * 100 / total_;
  // The last call goes through even at a repeated percent, so that it reaches clear.
  if (percent == percent_ && done != total_) return;
  percent_ = percent;
  std::fprintf(stderr, "\r%s [%s%s] %llu/%llu", label_.c_str(), std::string(filled, '#').c_str(),
               std::string(barWidth - filled, ' ').c_str(), static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(total_));
  std::fflush(stderr);
  if (done == total_) clear();
}

// The 45 covers the blanks and brackets (4), the slash, and two counts of up to 20 digits.
void Progress::clear() const {
  if (shown_) std::fprintf(stderr, "\r%s\r", std::string(label_.size() + barWidth + 45, ' ').c_str());
}

}  // namespace vorn
