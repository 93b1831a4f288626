// compare OLD NEW SCRATCH [ALLOW] < inputs: runs the three programs of two builds (the folders
// OLD and NEW, each holding compile, vornax and vornsim) on every input named on standard
// input, one path a line, and compares what each run leaves: standard output, standard
// error, exit status, and every file in the folder it ran in. The file ALLOW says which
// differences are intended, one rule a line (# for comments): a shell pattern that the
// input's path matches, or "new-has:TEXT", a road whose new run printed or wrote TEXT where
// the old one did not. Intended differences are listed as such; exit status 0 when every
// other run is identical.
//
// Each input takes these roads, in a folder of its own holding a copy of it:
//   compile IN, and if that succeeds vornax on its output and vornsim on the object file;
//   vornax IN, and vornsim on the object file it wrote;
//   vornsim IN;
//   compile reading IN from a pipe, and vornax reading IN from a FIFO.
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writefile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One program run: argv, run in dir, standard input from the file `in` (or /dev/null).
struct Step {
  std::vector<std::string> argv;
  std::string in;
};

// Runs a step with its output in files beside the folder; appends what it left to record.
int runstep(const Step& step, const fs::path& dir, const fs::path& capture, std::string& record) {
  const fs::path out = capture / "stdout";
  const fs::path err = capture / "stderr";
  std::vector<char*> argv;
  for (const std::string& a : step.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string in = step.in.empty() ? "/dev/null" : step.in;
  const pid_t pid = fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec in a threaded program.
    const rlimit cpu{10, 10};
    setrlimit(RLIMIT_CPU, &cpu);
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int i = open(in.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0) _exit(126);
    dup2(i, 0);
    dup2(o, 1);
    dup2(e, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  record += "status " + std::to_string(code) + "\nstdout:\n" + readfile(out) + "\nstderr:\n" + readfile(err) + "\n";
  return code;
}

// The regular files of a folder with their bytes, by name; other kinds by name and kind.
std::string folder(const fs::path& dir) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path());
  std::sort(names.begin(), names.end());
  std::string text;
  for (const fs::path& p : names) {
    const auto st = fs::symlink_status(p);
    text += "file " + p.filename().string();
    if (fs::is_regular_file(st)) {
      text += " (" + std::to_string(fs::file_size(p)) + ")\n" + readfile(p) + "\n";
    } else {
      text += fs::is_fifo(st) ? " fifo\n" : " other\n";
    }
  }
  return text;
}

struct Build {
  fs::path compile, vornax, vornsim;
};

// The object file a vornax run wrote in dir, if any.
std::string objectin(const fs::path& dir, const std::string& input) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != input && name.size() > 4 && name.ends_with(".obj") && fs::is_regular_file(entry.path())) return name;
  }
  return "";
}

// The roads of one input through one build: a record of everything each road left.
std::vector<std::string> roads(const Build& b, const fs::path& input, const fs::path& scratch) {
  const std::string name = input.filename().string();
  std::vector<std::string> records;
  auto fresh = [&](const std::string& road) {
    const fs::path dir = scratch / road;
    fs::create_directories(dir);
    fs::copy_file(input, dir / name, fs::copy_options::overwrite_existing);
    return dir;
  };
  const fs::path capture = scratch / "capture";
  fs::create_directories(capture);

  {  // compile, then the assembly it wrote through vornax and vornsim
    const fs::path dir = fresh("compile");
    std::string r;
    if (runstep({{b.compile.string(), name}, ""}, dir, capture, r) == 0) {
      writefile(dir / "chain.s", readfile(capture / "stdout"));
      runstep({{b.vornax.string(), "chain.s"}, ""}, dir, capture, r);
      if (fs::exists(dir / "chain.obj")) runstep({{b.vornsim.string(), "chain.obj"}, ""}, dir, capture, r);
    }
    records.push_back(r + folder(dir));
  }
  {  // vornax, then the object file it wrote through vornsim
    const fs::path dir = fresh("vornax");
    std::string r;
    runstep({{b.vornax.string(), name}, ""}, dir, capture, r);
    const std::string obj = objectin(dir, name);
    if (!obj.empty()) runstep({{b.vornsim.string(), obj}, ""}, dir, capture, r);
    records.push_back(r + folder(dir));
  }
  {
    const fs::path dir = fresh("vornsim");
    std::string r;
    runstep({{b.vornsim.string(), name}, ""}, dir, capture, r);
    records.push_back(r + folder(dir));
  }
  {  // through a pipe and a FIFO: the readers' way for what is not a regular file
    const fs::path dir = scratch / "pipes";
    fs::create_directories(dir);
    std::string r;
    const std::string quoted = "'" + input.string() + "'";
    runstep({{"/bin/sh", "-c", "cat " + quoted + " | exec '" + b.compile.string() + "' /dev/stdin"}, ""}, dir, capture,
            r);
    fs::remove(dir / "p.s");
    mkfifo((dir / "p.s").c_str(), 0644);
    runstep({{"/bin/sh", "-c",
              "cat " + quoted + " > p.s & '" + b.vornax.string() + "' p.s; s=$?; kill $! 2>/dev/null; wait; exit $s"},
             ""},
            dir, capture, r);
    records.push_back(r + folder(dir));
  }
  return records;
}

const char* roadnames[] = {"compile", "vornax", "vornsim", "pipes"};

// Where two records first part, with a little of each.
std::string firstdifference(const std::string& a, const std::string& b) {
  std::size_t k = 0;
  while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
  const std::size_t from = k > 60 ? k - 60 : 0;
  auto show = [&](const std::string& s) {
    std::string t;
    for (char c : s.substr(from, 160)) {
      const auto u = static_cast<unsigned char>(c);
      if (u == '\n') {
        t += "\\n";
      } else if (u < 32 || u >= 127) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", u);
        t += hex;
      } else {
        t += c;
      }
    }
    return t;
  };
  return "    old: " + show(a) + "\n    new: " + show(b) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: compare OLD-BIN NEW-BIN SCRATCH [ALLOW] < inputs\n");
    return 2;
  }
  const fs::path olddir = fs::absolute(argv[1]);
  const fs::path newdir = fs::absolute(argv[2]);
  const Build old{olddir / "compile", olddir / "vornax", olddir / "vornsim"};
  const Build now{newdir / "compile", newdir / "vornax", newdir / "vornsim"};
  const fs::path scratch = fs::absolute(argv[3]);
  std::vector<std::string> allowed;
  if (argc > 4) {
    std::ifstream in(argv[4]);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line[0] != '#') allowed.push_back(line);
    }
  }
  std::vector<fs::path> inputs;
  for (std::string line; std::getline(std::cin, line);) {
    if (!line.empty() && fs::is_regular_file(line)) inputs.push_back(fs::absolute(line));
  }

  std::atomic<std::size_t> nextinput{0};
  std::atomic<std::size_t> done{0};
  std::mutex lock;
  std::vector<std::string> differences;
  std::vector<std::string> intended;
  auto worker = [&](unsigned id) {
    const fs::path mine = scratch / ("w" + std::to_string(id));
    for (std::size_t k; (k = nextinput++) < inputs.size();) {
      const fs::path& input = inputs[k];
      fs::remove_all(mine);
      const auto a = roads(old, input, mine / "old");
      const auto b = roads(now, input, mine / "new");
      for (std::size_t road = 0; road < a.size(); ++road) {
        if (a[road] == b[road]) continue;
        bool allow = false;
        for (const std::string& rule : allowed) {
          if (rule.starts_with("new-has:")) {
            const std::string text = rule.substr(8);
            allow = allow || (b[road].find(text) != std::string::npos && a[road].find(text) == std::string::npos);
          } else {
            allow = allow || fnmatch(rule.c_str(), input.c_str(), 0) == 0;
          }
        }
        const std::string text = input.string() + " (" + roadnames[road] + ")\n" + firstdifference(a[road], b[road]);
        const std::lock_guard<std::mutex> guard(lock);
        (allow ? intended : differences).push_back(text);
      }
      const std::size_t n = ++done;
      if (n % 500 == 0) std::fprintf(stderr, "compare: %zu of %zu inputs\n", n, inputs.size());
    }
    fs::remove_all(mine);
  };
  std::vector<std::thread> threads;
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned id = 0; id < count; ++id) threads.emplace_back(worker, id);
  for (std::thread& t : threads) t.join();

  for (const std::string& d : intended) std::printf("intended difference: %s", d.c_str());
  for (const std::string& d : differences) std::printf("DIFFERENCE: %s", d.c_str());
  std::printf(
      "%zu inputs, %zu roads each through both builds: %zu identical, %zu intended differences, %zu other "
      "differences\n",
      inputs.size(), std::size(roadnames), inputs.size() * std::size(roadnames) - intended.size() - differences.size(),
      intended.size(), differences.size());
  return differences.empty() ? 0 : 1;
}
