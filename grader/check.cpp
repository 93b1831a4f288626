#include "check.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "text/files.hpp"
#include "grade.hpp"
#include "build/program.hpp"
#include "text/lines.hpp"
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
}  // namespace

CheckReport checktests(const Assignment& a, const std::string& reference, const Guards& guards) {
  CheckReport report;
  const std::string file = submissionfile(a, reference);
  const toolchain::Result<std::string> text = toolchain::readwhole(file);
  if (!text) {
    report.findings.push_back("cannot read the reference " + file);
    return report;
  }
  const auto stub = stubsource(*text);
  if (!stub) {
    report.findings.push_back("the reference " + file + " does not compile");
    return report;
  }
  const Scratch scratch;
  const fs::path stubfile = scratch.path() / a.file;
  std::ofstream(stubfile, std::ios::binary) << *stub;
  // The reference's results, then the stub's.
  const std::vector<SubmissionResult> graded =
      gradeall(a, {reference, stubfile.string()}, 2, guards, [](std::size_t) {});
  for (std::size_t k = 0; k < a.tests.size(); ++k) {
    const TestResult& ref = graded[0].tests[k];
    if (!ref.passed) {
      report.findings.push_back("test '" + a.tests[k].name +
                                "' fails on the reference: " + std::string(toolchain::firstline(ref.message)));
    }
    if (graded[1].tests[k].passed) {
      report.findings.push_back("test '" + a.tests[k].name +
                                "' passes on the stubbed reference (every body 'return 0'): it checks nothing");
    }
  }
  return report;
}

}  // namespace grader
