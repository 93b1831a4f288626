// The options of `vorn grade`, and the function that declares them on the command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vorn {

struct GradeArgs {
  std::string tests;                      // the test file
  std::vector<std::string> submissions;   // files or folders
  std::string csv, junit, json, html;     // reports to write; empty: none
  std::string feedback;                   // the folder of the feedback files; empty: none
  std::string similar;                    // the similarity report (HTML); empty: none
  bool update = false;                    // --json names the store the results go into
  std::optional<std::string> gradescope;  // the autograder's root folder
  bool classroom = false;                 // print GitHub Classroom's result for the one submission
  bool check = false;                     // check the test set against a reference instead
  int jobs = 0;                           // 0: one worker per processor
  int cpuseconds = 60;
  int memorymb = 1024;
};

// Adds the grade subcommand and its options to the command line.
CLI::App* gradeoptions(CLI::App& app, GradeArgs& a);

}  // namespace vorn
