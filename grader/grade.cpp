#include "grade.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "build.hpp"
#include "expect.hpp"
#include "text/files.hpp"
#include "text/memfile.hpp"
#include "build/codeindex.hpp"
#include "run/session.hpp"
#include "run/watch.hpp"

namespace grader {

namespace {

namespace fs = std::filesystem;

// The globals of a program by name.
const Global* findglobal(const std::vector<Global>& globals, const std::string& name) {
  for (const Global& g : globals) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

// Why a test's globals cannot be set or compared in the program; empty when they can.
std::string globalsproblem(const std::map<std::string, Words>& wanted, const std::vector<Global>& globals,
                           const char* what) {
  for (const auto& [name, words] : wanted) {
    const Global* g = findglobal(globals, name);
    if (g == nullptr)
      return std::string("the test ") + what + " the global '" + name + "', which the program does not declare";
    if (static_cast<std::int64_t>(words.size()) > g->words) {
      return std::string("the test ") + what + " " + std::to_string(words.size()) + " words of '" + name +
             "', which has " + std::to_string(g->words);
    }
  }
  return "";
}

// Writes a test's set globals into the loaded machine.
void setglobals(toolchain::Session& s, const std::map<std::string, Words>& set, const std::vector<Global>& globals) {
  for (const auto& [name, words] : set) {
    const Global* g = findglobal(globals, name);
    for (std::size_t k = 0; k < words.size(); ++k) {
      s.poke(g->address + static_cast<std::int32_t>(k), words[k]);
    }
  }
}

// The checked globals that differ after the run, one line each.
std::string comparedglobals(const toolchain::Session& s, const std::map<std::string, Words>& check,
                            const std::vector<Global>& globals) {
  std::string out;
  for (const auto& [name, words] : check) {
    const Global* g = findglobal(globals, name);
    for (std::size_t k = 0; k < words.size(); ++k) {
      const std::int32_t got = s.word(g->address + static_cast<std::int32_t>(k));
      if (got != words[k]) {
        const std::string at = g->words > 1 ? name + "[" + std::to_string(k) + "]" : name;
        out += (out.empty() ? "" : "\n") + at + " is " + std::to_string(got) + ", expected " + std::to_string(words[k]);
      }
    }
  }
  return out;
}

// How a run ended, in words.
std::string endingof(const toolchain::Session& s) { return toolchain::told(s, toolchain::Surface::grade); }

Outcome outcomeof(toolchain::RunOutcome end) {
  switch (end) {
    case toolchain::runFault: return Outcome::fault;
    case toolchain::runLimit: return Outcome::limit;
    case toolchain::runStopped: break;
  }
  return Outcome::stopped;
}

std::string expectedending(Outcome o) {
  switch (o) {
    case Outcome::stopped: return "the test expects the program to stop";
    case Outcome::fault: return "the test expects a run-time error";
    case Outcome::limit: return "the test expects the instruction limit to end the run";
  }
  return "";
}

void addreason(std::string& message, const std::string& reason) {
  if (reason.empty()) return;
  if (!message.empty()) message += '\n';
  message += reason;
}

// Runs one test on a built program.
TestResult runtest(const Assignment& a, const Test& t, const Built& b) {
  TestResult r;
  r.warnings = b.warnings;
  if (!b.message.empty()) {
    r.message = b.message;
    return r;
  }
  std::string problem = globalsproblem(t.set, b.globals, "sets");
  addreason(problem, globalsproblem(t.check, b.globals, "checks"));
  if (!problem.empty()) {
    r.message = problem;
    return r;
  }
  toolchain::Session s(nullptr, nullptr, outputCap);
  if (const toolchain::Result<void> loaded = s.load(b.program.object); !loaded) {
    r.message = "vornsim refuses the object file: " + loaded.error();
    return r;
  }
  setglobals(s, t.set, b.globals);
  s.start(toolchain::RunOptions{a.limit, toolchain::Schedule::alternate, 0});
  const toolchain::CodeIndex index(b.program);
  toolchain::RunWatch watch(b.program, index);
  toolchain::finishwatched(s, &watch, false);
  const toolchain::Printed printed = s.printed();
  r.output = printed.output;
  r.truncated = printed.written > printed.output.size();
  r.ending = endingof(s);
  r.instructions = s.core(0).count;
  std::string why;
  if (outcomeof(s.status()) != t.outcome) addreason(why, r.ending + ", but " + expectedending(t.outcome));
  if (t.budget && r.instructions > *t.budget) {
    addreason(why, "core 0 executed " + std::to_string(r.instructions) + " instructions, over the budget of " +
                       std::to_string(*t.budget));
  }
  addreason(why, mismatch(t, r.output));
  addreason(why, comparedglobals(s, t.check, b.globals));
  r.passed = why.empty();
  if (r.passed) r.score = std::max(0.0, t.points - (r.warnings > 0 ? a.warningpoints : 0.0));
  // What the watch found is told under the test, and neither decides it nor costs a point.
  for (const toolchain::WatchFinding& f : watch.findings()) {
    std::string told = toolchain::render(watch.diagnostic(f, toolchain::Severity::warning));
    told.pop_back();
    addreason(why, told);
  }
  r.message = why;
  return r;
}

// The file's bytes, or nothing when it is no regular file or cannot be read.
std::optional<std::string> readbytes(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  toolchain::Result<std::string> text = toolchain::readwhole(path);
  if (!text) return std::nullopt;
  return std::move(*text);
}

}  // namespace

void SubmissionResult::total() {
  score = 0;
  for (const TestResult& t : tests) score += t.score;
}

std::string submissionfile(const Assignment& a, const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec) ? (fs::path(path) / a.file).string() : path;
}

SubmissionResult failedsubmission(const Assignment& a, const std::string& path, const std::string& why) {
  SubmissionResult s;
  s.path = path;
  s.error = why;
  for (std::size_t k = 0; k < a.tests.size(); ++k) s.tests.push_back(TestResult{false, 0, "", false, "", why, 0, 0});
  return s;
}

SubmissionResult gradesubmission(const Assignment& a, const std::string& path) {
  const std::string file = submissionfile(a, path);
  const std::optional<std::string> text = readbytes(file);
  if (!text) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return failedsubmission(a, path, "the folder holds no " + a.file);
    if (!fs::exists(path, ec)) return failedsubmission(a, path, "no such file or folder: " + path);
    return failedsubmission(a, path, "cannot read " + file);
  }
  const toolchain::Kind kind = toolchain::kindof(file).value_or(toolchain::Kind::source);
  SubmissionResult s;
  s.path = path;
  // Each program is built once: the submission with its own main (whose warnings count for
  // every test), and once for each distinct main a test gives it.
  std::optional<Built> own;
  std::map<std::string, Built> withmain;
  for (const Test& t : a.tests) {
    if (!own) own = buildfortest(file, kind, *text, std::nullopt);
    const std::optional<std::string> main = t.mainsource();
    if (!main) {
      s.tests.push_back(runtest(a, t, *own));
      continue;
    }
    auto built = withmain.find(*main);
    if (built == withmain.end()) {
      built = withmain.emplace(*main, buildfortest(file, kind, *text, main, own->warnings)).first;
    }
    s.tests.push_back(runtest(a, t, built->second));
  }
  s.total();
  return s;
}

}  // namespace grader
