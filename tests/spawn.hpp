// Running a built program as a user runs it, for the tests of vorn's commands and the guide's
// console blocks: in a folder of its own, standard input empty, standard output and standard error kept apart.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace spawn {

namespace fs = std::filesystem;

// A file's whole text; "" when it cannot be read.
inline std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writefile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A fresh folder for one case, removed afterwards.
class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "vorntestXXXXXX").string();
    path_ = mkdtemp(name.data());
  }
  ~Folder() { fs::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }
  // Writes a file into the folder; gives its name.
  std::string write(const std::string& name, const std::string& text) const {
    writefile(path_ / name, text);
    return name;
  }

 private:
  fs::path path_;
};

struct Ran {
  int status = -1;  // the exit status, or -1 when the program did not exit
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs argv[0] with its arguments in the folder, with `input` as its standard input.
inline Ran run(const std::vector<std::string>& argv, const fs::path& dir, const std::string& input = "") {
  const fs::path out = dir / ".stdout";
  const fs::path err = dir / ".stderr";
  const fs::path in = dir / ".stdin";
  writefile(in, input);
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (chdir(dir.c_str()) != 0) _exit(120);
    const int i = open(in.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(121);
    execv(args[0], args.data());
    _exit(122);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Ran r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readfile(out), readfile(err)};
  fs::remove(out);
  fs::remove(err);
  fs::remove(in);
  return r;
}

inline Ran run(const std::vector<std::string>& argv, const Folder& dir, const std::string& input = "") {
  return run(argv, dir.path(), input);
}

}  // namespace spawn
