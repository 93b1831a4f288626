// vorn similar: how much of their programs submissions share, as evidence for a teacher to
// read: the pairs that share the most on standard output, and as CSV or an HTML page with
// the shared passages side by side.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.hpp"
#include "decimal.hpp"
#include "diagnose/diagnostics.hpp"
#include "reportpaths.hpp"
#include "similar.hpp"
#include "statuses.hpp"
#include "text/files.hpp"

namespace vorn {

namespace {

namespace fs = std::filesystem;
using toolchain::shown;

struct SimilarArgs {
  std::vector<std::string> submissions;  // files, or folders holding one
  std::string base;                      // the starter every student was given; empty: none
  std::string file;                      // the file taken from a folder; empty: its one .vn
  std::string csv, html;                 // reports to write; empty: none
  int top = 50;                          // the pairs kept
};

// The help after the options: how programs are compared, the statuses, examples.
std::string similarfooter() {
  return "\nEach program is read as the compiler's tokens with every name replaced by its kind, so that\n"
         "renamed names, reordered functions, changed comments and blank lines do not hide a copy;\n"
         "code in the starter (--base) and code more than half of the submissions share count for no\n"
         "one. A pair's shares are the part of each program found in the other. What two programs\n"
         "share is evidence for a person to read, never a verdict (docs/grading.md).\n\n" +
         statushelp("similar") +
         "\nExamples:\n"
         "  vorn similar submissions/* --base starter.vn --html similar.html\n"
         "  vorn similar submissions/* --file numbers.vn --top 10 --csv similar.csv\n";
}

// The file a submission names: itself, the folder's file of the given name, or the folder's
// one source.
toolchain::Result<std::string> sourcefile(const SimilarArgs& a, const std::string& path) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return path;
  if (!a.file.empty()) return (fs::path(path) / a.file).string();
  std::vector<std::string> sources;
  for (const auto& e : fs::directory_iterator(path, ec)) {
    if (e.path().extension() == ".vn") sources.push_back(e.path().string());
  }
  if (sources.size() == 1) return sources.front();
  return toolchain::Failure{"the folder " + path + " holds " + std::to_string(sources.size()) +
                            " sources: name the one to compare with --file NAME"};
}

// Reads each submission's program; says which cannot be read.
std::optional<std::vector<grader::Compared>> programs(const SimilarArgs& a) {
  std::vector<grader::Compared> out;
  for (const std::string& s : a.submissions) {
    const toolchain::Result<std::string> file = sourcefile(a, s);
    toolchain::Result<std::string> text = file ? toolchain::readwhole(*file) : toolchain::Failure{file.error()};
    if (!text) {
      std::cerr << "vorn similar: cannot read " << shown(file ? *file : s) << ": " << shown(text.error()) << "\n";
      return std::nullopt;
    }
    out.push_back({s, std::move(*text)});
  }
  return out;
}

// Writes a report's text beside its name; says on standard error what failed.
bool written(const std::string& path, const std::string& text) {
  const toolchain::Result<void> w = toolchain::writebeside(path, text);
  if (!w) std::cerr << "vorn similar: " << shown(w.error()) << "\n";
  return static_cast<bool>(w);
}

// The pairs that share the most, on standard output and in the reports asked for.
int similar(const SimilarArgs& a) {
  if (a.submissions.size() < 2) {
    std::cerr << "vorn similar: name at least two submissions\n";
    return statusUsage;
  }
  std::vector<grader::NamedPath> inputs;
  for (const std::string& s : a.submissions) inputs.push_back({"the submission", s});
  if (!a.base.empty()) inputs.push_back({"the starter", a.base});
  std::vector<grader::NamedPath> reports;
  if (!a.csv.empty()) reports.push_back({"--csv", a.csv});
  if (!a.html.empty()) reports.push_back({"--html", a.html});
  if (const std::string why = grader::reportclash(inputs, reports); !why.empty()) {
    std::cerr << "vorn similar: " << shown(why) << "\n";
    return statusUsage;
  }
  std::string starter;
  if (!a.base.empty()) {
    toolchain::Result<std::string> text = toolchain::readwhole(a.base);
    if (!text) {
      std::cerr << "vorn similar: cannot read " << shown(a.base) << ": " << text.error() << "\n";
      return statusUsage;
    }
    starter = std::move(*text);
  }
  std::optional<std::vector<grader::Compared>> read = programs(a);
  if (!read) return statusUsage;
  const grader::Similarity s = grader::similarity(std::move(*read), starter, static_cast<std::size_t>(a.top));
  std::cout << grader::similarsummary(s) << std::flush;
  bool ok = true;
  if (!a.csv.empty()) ok = written(a.csv, grader::similarcsv(s)) && ok;
  if (!a.html.empty()) ok = written(a.html, grader::similarhtml(s)) && ok;
  return ok ? statusOk : statusUsage;
}

}  // namespace

Runner similarcommand(CLI::App& app) {
  auto p = std::make_shared<SimilarArgs>();
  SimilarArgs& a = *p;
  CLI::App* cmd = app.add_subcommand("similar", "rank pairs of submissions by how much of their programs they share");
  cmd->add_option("SUBMISSION", a.submissions, "submissions: sources (.vn), or folders holding one")->required();
  cmd->add_option("--base", a.base, "the starter every student was given: its code counts for no one")
      ->option_text("STARTER");
  cmd->add_option("--file", a.file, "the file taken from each folder (default: the folder's one .vn)");
  cmd->add_option("--top", a.top, "the pairs shown (default 50)")->transform(decimal(1, 1000000));
  cmd->add_option("--csv", a.csv, "write the pairs as CSV");
  cmd->add_option("--html", a.html, "write one self-contained HTML page with each pair's shared passages");
  cmd->footer(similarfooter());
  return [p] { return similar(*p); };
}

}  // namespace vorn
