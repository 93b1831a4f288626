#include "wire.hpp"

#include "explore/packing.hpp"

namespace grader {

using toolchain::put;
using toolchain::Taker;

std::string encode(const SubmissionResult& s) {
  std::string out;
  put(out, s.path);
  put(out, s.error);
  put(out, s.score);
  put<std::uint64_t>(out, s.tests.size());
  for (const TestResult& t : s.tests) {
    put<std::uint8_t>(out, t.passed ? 1 : 0);
    put(out, t.score);
    put(out, t.cause);
    put(out, t.output);
    put<std::uint8_t>(out, t.truncated ? 1 : 0);
    put(out, t.ending);
    put(out, t.message);
    put(out, t.instructions);
    put<std::uint64_t>(out, t.warnings.size());
    for (const std::string& w : t.warnings) put(out, w);
    put<std::uint64_t>(out, t.findings.size());
    for (const std::string& f : t.findings) put(out, f);
    put(out, t.missing);
    put(out, t.seconds);
  }
  return out;
}

std::optional<SubmissionResult> decode(std::string_view bytes) {
  Taker in(bytes);
  SubmissionResult s;
  s.path = in.text();
  s.error = in.text();
  s.score = in.take<Points>();
  const auto n = in.take<std::uint64_t>();
  for (std::uint64_t k = 0; k < n && in.ok(); ++k) {
    TestResult t;
    t.passed = in.take<std::uint8_t>() != 0;
    t.score = in.take<Points>();
    t.cause = in.take<Cause>();
    t.output = in.text();
    t.truncated = in.take<std::uint8_t>() != 0;
    t.ending = in.text();
    t.message = in.text();
    t.instructions = in.take<std::array<std::int64_t, 2>>();
    const auto warnings = in.take<std::uint64_t>();
    for (std::uint64_t w = 0; w < warnings && in.ok(); ++w) t.warnings.push_back(in.text());
    const auto findings = in.take<std::uint64_t>();
    for (std::uint64_t f = 0; f < findings && in.ok(); ++f) t.findings.push_back(in.text());
    t.missing = in.text();
    t.seconds = in.take<double>();
    s.tests.push_back(std::move(t));
  }
  if (!in.done()) return std::nullopt;
  return s;
}

}  // namespace grader
