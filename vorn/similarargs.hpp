// The options of `vorn similar`, and the function that declares them on the command line.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vorn {

struct SimilarArgs {
  std::vector<std::string> submissions;  // files, or folders holding one
  std::string base;                      // the starter every student was given; empty: none
  std::string file;                      // the file taken from a folder; empty: its one .vn
  std::string csv, html;                 // reports to write; empty: none
  int top = 50;                          // the pairs kept
};

// Adds the similar subcommand and its options to the command line.
CLI::App* similaroptions(CLI::App& app, SimilarArgs& a);

}  // namespace vorn
