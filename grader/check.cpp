#include "check.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "grade.hpp"
#include "stub.hpp"

namespace grader {

namespace {

namespace fs = std::filesystem;

// A scratch folder that goes away with its files.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "vorn-check-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The first line of a message.
std::string firstline(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

CheckReport checktests(const Assignment& a, const std::string& reference, const Guards& guards) {
  CheckReport report;
  const std::string file = submissionfile(a, reference);
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in) {
    report.findings.push_back("cannot read the reference " + file);
    return report;
  }
  const auto stub = stubsource(text);
  if (!stub) {
    report.findings.push_back("the reference " + file + " does not compile");
    return report;
  }
  const Scratch scratch;
  const fs::path stubfile = scratch.path() / a.file;
  std::ofstream(stubfile, std::ios::binary) << *stub;
  report.graded = gradeall(a, {reference, stubfile.string()}, 2, guards, [](std::size_t) {});
  report.graded[1].path = "the stubbed reference";
  for (std::size_t k = 0; k < a.tests.size(); ++k) {
    const TestResult& ref = report.graded[0].tests[k];
    if (!ref.passed) {
      report.findings.push_back("test '" + a.tests[k].name + "' fails on the reference: " + firstline(ref.message));
    }
    if (report.graded[1].tests[k].passed) {
      report.findings.push_back("test '" + a.tests[k].name +
                                "' passes on the stubbed reference (every body 'return 0'): it checks nothing");
    }
  }
  return report;
}

}  // namespace grader
