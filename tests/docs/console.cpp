// console VORN GUIDE LINE SCRATCH: runs the console block of a guide that opens at LINE, as
// a reader would type it, and compares what vorn prints with what the block shows.
//
// A console block is a transcript: lines that begin with "$ " are commands, the lines after
// each are what it prints (its standard output, then its standard error). A command is
// `vorn ARGS...` (blank-separated, '...' quotes an argument; `< FILE` last gives it FILE as
// its standard input), `echo $?` (the exit status of the command before) or `cd DIR`. The files the commands read are the guide's file blocks
// before the console block: a fenced block whose info string is a kind and a file name
// (```vn prog.vn, ```s loop.s, ```toml tests.toml), written into SCRATCH under that name;
// a later block of the same name replaces an earlier one. "..." alone on a line of the
// expected output stands for any lines (the rest of a long output).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spawn.hpp"

namespace fs = std::filesystem;

namespace {

using spawn::readfile;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  std::cerr << where << ": " << what << "\n";
  std::exit(1);
}

// The words of a command line: blanks separate them, '...' keeps a piece whole.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  bool quoted = false, any = false;
  for (const char c : line) {
    if (c == '\'') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) out.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) out.push_back(word);
  return out;
}

// Whether the output matches the expected lines, where "..." stands for any lines.
bool matches(const std::string& got, const std::vector<std::string>& want) {
  std::vector<std::string> lines;
  std::istringstream in(got);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The output must end with a line end when it is not empty, as the block's lines do.
  if (!got.empty() && got.back() != '\n') return false;
  std::size_t g = 0;
  for (std::size_t w = 0; w < want.size(); ++w) {
    if (want[w] == "...") {
      if (w + 1 == want.size()) return true;
      while (g < lines.size() && lines[g] != want[w + 1]) ++g;
      continue;
    }
    if (g >= lines.size() || lines[g] != want[w]) return false;
    ++g;
  }
  return g == lines.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: console VORN GUIDE LINE SCRATCH\n";
    return 2;
  }
  const std::string vorn = argv[1];
  const fs::path guide = argv[2];
  const int at = std::stoi(argv[3]);
  const fs::path scratch = argv[4];
  fs::remove_all(scratch);
  fs::create_directories(scratch);

  std::ifstream in(guide);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::map<std::string, std::string> files;
  std::vector<std::string> block;
  for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
    const std::string& l = lines[static_cast<std::size_t>(n - 1)];
    if (l.rfind("```", 0) != 0 || l == "```") continue;
    // A fenced block from here to its closing fence.
    const std::vector<std::string> info = words(l.substr(3));
    std::vector<std::string> body;
    int m = n + 1;
    for (; m <= static_cast<int>(lines.size()) && lines[static_cast<std::size_t>(m - 1)] != "```"; ++m) {
      body.push_back(lines[static_cast<std::size_t>(m - 1)]);
    }
    if (n == at) {
      block = body;
      break;
    }
    if (info.size() == 2) {
      std::string text;
      for (const std::string& b : body) text += b + "\n";
      files[info[1]] = text;
    }
    n = m;
  }
  const std::string where = guide.string() + ":" + std::to_string(at);
  if (block.empty()) fail(where, "no console block opens here");
  for (const auto& [name, text] : files) {
    fs::create_directories((scratch / name).parent_path());
    std::ofstream(scratch / name, std::ios::binary) << text;
  }

  fs::path dir = scratch;
  int laststatus = 0;
  for (std::size_t k = 0; k < block.size();) {
    const std::string& line = block[k];
    if (line.rfind("$ ", 0) != 0) fail(where, "a line of output before any command: " + line);
    std::vector<std::string> want;
    std::size_t next = k + 1;
    for (; next < block.size() && block[next].rfind("$ ", 0) != 0; ++next) want.push_back(block[next]);
    const std::vector<std::string> command = words(line.substr(2));
    std::string output;
    int status = laststatus;
    if (command == std::vector<std::string>{"echo", "$?"}) {
      output = std::to_string(laststatus) + "\n";
    } else if (command.size() == 2 && command[0] == "cd") {
      dir /= command[1];
    } else if (!command.empty() && command[0] == "vorn") {
      std::vector<std::string> argvs = command;
      argvs[0] = vorn;
      std::string input;
      if (argvs.size() >= 3 && argvs[argvs.size() - 2] == "<") {
        input = readfile(dir / argvs.back());
        argvs.resize(argvs.size() - 2);
      }
      const spawn::Ran r = spawn::run(argvs, dir, input);
      output = r.out + r.err;  // a terminal shows standard error after what the program printed
      status = r.status;
    } else {
      fail(where, "a command that is not vorn, echo $? or cd: " + line);
    }
    if (!matches(output, want)) {
      std::string expected;
      for (const std::string& w : want) expected += w + "\n";
      fail(where, "`" + line.substr(2) + "` printed what the block does not show\n--- expected\n" + expected +
                      "--- got\n" + output + "---");
    }
    laststatus = status;
    k = next;
  }
  return 0;
}
