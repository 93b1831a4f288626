#include "wire.hpp"

#include <cstring>

namespace grader {

namespace {

// Fixed-size values in the machine's own byte order: both ends are this program.
template <typename T>
void put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void put(std::string& out, const std::string& s) {
  put<std::uint64_t>(out, s.size());
  out += s;
}

// Reads the bytes back in the order put wrote them; fails once anything is missing.
class Taker {
 public:
  explicit Taker(std::string_view bytes) : rest_(bytes) {}

  template <typename T>
  T take() {
    T v{};
    if (rest_.size() < sizeof v) {
      ok_ = false;
      return v;
    }
    std::memcpy(&v, rest_.data(), sizeof v);
    rest_.remove_prefix(sizeof v);
    return v;
  }

  std::string text() {
    const auto n = take<std::uint64_t>();
    if (!ok_ || rest_.size() < n) {
      ok_ = false;
      return "";
    }
    std::string s(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return s;
  }

  bool done() const { return ok_ && rest_.empty(); }
  bool ok() const { return ok_; }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

}  // namespace

std::string encode(const SubmissionResult& s) {
  std::string out;
  put(out, s.path);
  put(out, s.error);
  put(out, s.score);
  put<std::uint64_t>(out, s.tests.size());
  for (const TestResult& t : s.tests) {
    put<std::uint8_t>(out, t.passed ? 1 : 0);
    put(out, t.score);
    put(out, t.output);
    put<std::uint8_t>(out, t.truncated ? 1 : 0);
    put(out, t.ending);
    put(out, t.message);
    put(out, t.instructions);
    put(out, t.warnings);
  }
  return out;
}

std::optional<SubmissionResult> decode(std::string_view bytes) {
  Taker in(bytes);
  SubmissionResult s;
  s.path = in.text();
  s.error = in.text();
  s.score = in.take<double>();
  const auto n = in.take<std::uint64_t>();
  for (std::uint64_t k = 0; k < n && in.ok(); ++k) {
    TestResult t;
    t.passed = in.take<std::uint8_t>() != 0;
    t.score = in.take<double>();
    t.output = in.text();
    t.truncated = in.take<std::uint8_t>() != 0;
    t.ending = in.text();
    t.message = in.text();
    t.instructions = in.take<std::int64_t>();
    t.warnings = in.take<int>();
    s.tests.push_back(std::move(t));
  }
  if (!in.done()) return std::nullopt;
  return s;
}

}  // namespace grader
