// vornbench [runs] | vornbench --inputs DIR | vornbench --against DIR [runs]: times compile, vornax and vornsim on the
// largest input each accepts, against the start-up of `trivial` (a program that does nothing, linked the same way), and
// the compiler on sources of growing size, and vorn trace (when vorn is built) of the run that vornsim times, and vorn
// run of a compiled program with the watch of the run and without. Prints
// the figures as Markdown tables: the median
// wall time of `runs` runs (default 201) after a few warm-up runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path bindir;   // where the programs are: beside vornbench
fs::path workdir;  // generated inputs and the programs' output files
int runs = 201;

[[noreturn]] void die(const std::string& text) {
  std::fprintf(stderr, "vornbench: %s\n", text.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------- running and timing

// Runs a program with its standard output in `out` and its standard error (vorn's report of
// a run) in stderr.txt beside it; returns its exit status.
int spawn(const std::vector<std::string>& args, const fs::path& out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const fs::path err = out.parent_path() / "stderr.txt";
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    die("cannot run " + args[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writefile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One run's wall time in microseconds; the run must end with the status expected. It writes its standard output
// to a new file: the previous run's output is removed before the clock starts, as emptying
// it would charge the run with freeing the file's blocks (costly on a file system that
// discards freed blocks at once), which no program of ours does.
double timedrun(const std::vector<std::string>& args, int expected = 0) {
  const fs::path out = workdir / "stdout.txt";
  std::error_code ignored;
  fs::remove(out, ignored);
  const auto start = std::chrono::steady_clock::now();
  const int status = spawn(args, out);
  const auto end = std::chrono::steady_clock::now();
  if (status != expected) die(args[0] + " failed:\n" + readfile(out));
  return std::chrono::duration<double, std::micro>(end - start).count();
}

// Median wall time of `runs` runs, after a few warm-up runs.
double median(const std::vector<std::string>& args, int expected = 0) {
  std::vector<double> times;
  for (int i = -5; i < runs; ++i) {
    const double t = timedrun(args, expected);
    if (i >= 0) times.push_back(t);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The median wall times of two commands run in turn, a then b, `runs` times after a few
// warm-up rounds: the machine's drift weighs on both alike. Both end with the status expected.
std::pair<double, double> interleaved(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                      int expected = 0) {
  std::vector<double> ta, tb;
  for (int i = -5; i < runs; ++i) {
    const double x = timedrun(a, expected);
    const double y = timedrun(b, expected);
    if (i >= 0) {
      ta.push_back(x);
      tb.push_back(y);
    }
  }
  std::sort(ta.begin(), ta.end());
  std::sort(tb.begin(), tb.end());
  return {ta[ta.size() / 2], tb[tb.size() / 2]};
}

std::string program(const char* name) { return (bindir / name).string(); }

// Appends every piece to text (a chain of + on strings trips a false alarm of g++ 12).
template <typename... Pieces>
void add(std::string& text, const Pieces&... pieces) {
  ((text += pieces), ...);
}

std::string num(int n) { return std::to_string(n); }

// ---------------------------------------------------------------- the largest inputs

// A source with 499 globals (490 variables and 9 functions) whose functions hold `statements`
// assignments in all, each on one line: g<a> = g<b> + g<c> * 3.
std::string bigsource(int statements) {
  constexpr int variables = 490;
  constexpr int functions = 9;
  std::string text;
  for (int g = 0; g < variables; ++g) {
    add(text, "g", num(g), g % 50 == 49 || g == variables - 1 ? "\n" : ", ");
  }
  for (int f = 0; f < functions; ++f) {
    if (f == functions - 1) {
      text += "main()\n";
    } else {
      add(text, "f", num(f), "()\n");
    }
    const int count = statements / functions + (f < statements % functions ? 1 : 0);
    for (int s = 0; s < count; ++s) {
      const int k = f * 1000 + s;
      add(text, "  g", num(k % variables), " = g", num((k * 7 + 1) % variables), " + g", num((k * 13 + 2) % variables),
          " * 3\n");
    }
  }
  return text;
}

// True if the source with that many statements compiles (the cell store holds it).
bool compiles(int statements) {
  const fs::path src = workdir / "probe.vn";
  writefile(src, bigsource(statements));
  return spawn({program("compile"), src.string()}, workdir / "probe.s") == 0;
}

// The most statements the cell store takes, by bisection.
int maxstatements() {
  int lo = 1;
  int hi = 10000;
  if (!compiles(lo) || compiles(hi)) die("the compiler accepts no source or every source");
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (compiles(mid) ? lo : hi) = mid;
  }
  return lo;
}

// 4900 instructions from 100 to 4999, 999 data words and 438 names of the program's own:
// 4 register aliases, 334 constants and 100 labels, with forward references to the labels.
std::string bigassembly() {
  std::string text = ".symbol\n fp 30\n sp 29\n retval 28\n rads 27\n";
  for (int c = 0; c < 334; ++c) add(text, " c", num(c), " ", num(c * 3), "\n");
  text += ".code 100\n";
  const char* forms[] = {"add r1 r2 r3", "sub r4 r5 #c12", "ld r6 @c3 fp", "st r8 +r9 r10",
                         "mov r11 #-5",  "mov r1 r2",      "ld r1 c7",     "push sp r5",
                         "pop sp r6",    "trap r1 #1",     "ret rads",     "shl r1 r1 #3"};
  for (int i = 0; i < 4900; ++i) {
    if (i % 49 == 0) add(text, ":L", num(i / 49), "\n");
    if (i % 7 == 6) {
      add(text, " jt r1 L", num(std::min(99, i / 49 + 1)), "\n");
    } else {
      add(text, " ", forms[i % 12], "\n");
    }
  }
  text += ".data 5000\n";
  for (int d = 0; d < 999; ++d) {
    if (d % 3 == 0) {
      add(text, " L", num(d % 100));
    } else if (d % 3 == 1) {
      add(text, " c", num(d % 334));
    } else {
      add(text, " ", num(-d));
    }
    if (d % 10 == 9) text += "\n";
  }
  return text + "\n.end\n";
}

// Both cores loop over loads, stores and arithmetic until the instruction limit ends the run.
std::string bigobject() {
  // core 0 at 100: start core 1, then loop; core 1 at 110: its own loop.
  const char* code[] = {
      "51, 0, 0, 15,",   // trap r0 #15
      "10, 1, 1, 1,",    // addi r1 r1 1
      "4, 1, 0, 6000,",  // std r1 @6000 r0
      "2, 2, 0, 6000,",  // ldd r2 @6000 r0
      "34, 3, 2, 2,",    // mul r3 r2 r2
      "9, 0, 0, 101,",   // jf r0 101
      "0, 0, 0, 0,",    "0, 0, 0, 0,", "0, 0, 0, 0,", "0, 0, 0, 0,",
      "11, 1, 1, 1,",   // subi r1 r1 1
      "52, 29, 1, 0,",  // push r29 r1
      "53, 29, 2, 0,",  // pop r29 r2
      "46, 3, 2, 1,",   // shr r3 r2 r1
      "9, 0, 0, 110,",  // jf r0 110
  };
  std::string text = "586417,\n100, 15,\n";
  for (const char* line : code) add(text, line, "\n");
  return text + "20, 1,\n110, \n0\n";
}

}  // namespace

int main(int argc, char** argv) {
  bindir = fs::absolute(argv[0]).parent_path();
  // "--inputs DIR" writes the three largest inputs into DIR and stops, for callgrind;
  // "--against DIR [runs]" times each program on its largest input in turn with the one of
  // another build in DIR.
  const bool inputsonly = argc > 2 && std::string(argv[1]) == "--inputs";
  const bool against = argc > 2 && std::string(argv[1]) == "--against";
  if (against && argc > 3) runs = std::max(1, std::atoi(argv[3]));
  if (argc > 1 && !inputsonly && !against) runs = std::max(1, std::atoi(argv[1]));
  workdir = inputsonly ? fs::path(argv[2]) : fs::temp_directory_path() / ("vornbench-" + std::to_string(getpid()));
  fs::create_directories(workdir);

  const fs::path src = workdir / "big.vn";
  const fs::path asmfile = workdir / "big.s";
  const fs::path obj = workdir / "cores.obj";  // not big.obj, which vornax writes
  const int statements = maxstatements();
  writefile(src, bigsource(statements));
  writefile(asmfile, bigassembly());
  writefile(obj, bigobject());
  if (spawn({program("vornax"), asmfile.string()}, workdir / "vornax.txt") != 0) {
    die("vornax refused the largest assembly file:\n" + readfile(workdir / "vornax.txt"));
  }
  if (inputsonly) {
    std::printf("%s\n%s\n%s\n", src.c_str(), asmfile.c_str(), obj.c_str());
    return 0;
  }
  if (against) {
    const fs::path other = argv[2];
    std::printf("Medians of %d interleaved runs each, this build against %s.\n\n", runs, other.c_str());
    std::printf("| program | other build (us) | this build (us) | ratio |\n|---|---:|---:|---:|\n");
    for (const auto& [name, input] :
         {std::pair<const char*, fs::path>{"compile", src}, {"vornax", asmfile}, {"vornsim", obj}}) {
      const auto [theirs, ours] =
          interleaved({(other / name).string(), input.string()}, {program(name), input.string()});
      std::printf("| %s | %.0f | %.0f | %.3f |\n", name, theirs, ours, ours / theirs);
    }
    fs::remove_all(workdir);
    return 0;
  }

  const double trivial = median({program("trivial")});
  struct Row {
    const char* name;
    std::string input;
    double micros;
  };
  const Row rows[] = {
      {"compile", std::to_string(statements) + " statements in 9 functions, 499 globals",
       median({program("compile"), src.string()})},
      {"vornax", "4900 instructions, 999 data words, 438 names", median({program("vornax"), asmfile.string()})},
      {"vornsim", "both cores to the instruction limit (2 x 10001)", median({program("vornsim"), obj.string()})},
  };
  std::printf("Median of %d runs each; trivial program: %.0f us.\n\n", runs, trivial);
  std::printf("| program | largest input | median (us) | ratio to trivial |\n|---|---|---:|---:|\n");
  for (const Row& r : rows)
    std::printf("| %s | %s | %.0f | %.2f |\n", r.name, r.input.c_str(), r.micros, r.micros / trivial);

  // vorn trace of the same run, each step a line (or a JSON object) written to a file; the
  // instruction limit ends the run, vorn's status 4.
  if (fs::exists(program("vorn"))) {
    std::printf("\nvorn trace of both cores to the instruction limit (20002 steps), written to a file:\n\n");
    std::printf("| command | output bytes | median (us) |\n|---|---:|---:|\n");
    for (const bool json : {false, true}) {
      std::vector<std::string> args{program("vorn"), "trace", obj.string()};
      if (json) args.emplace_back("--json");
      const double t = median(args, 4);
      std::printf("| vorn trace%s | %ju | %.0f |\n", json ? " --json" : "",
                  static_cast<std::uintmax_t>(fs::file_size(workdir / "stdout.txt")), t);
    }
  }

  // vorn run of a compiled program of calls, a recursion and stores into an array, to an
  // instruction limit of two million, with the watch of the run and without it, in turn.
  if (fs::exists(program("vorn"))) {
    const fs::path watched = workdir / "watched.vn";
    writefile(watched,
              "a[500]\n"
              "fib(n)\n  if (n < 2)\n    return n\n  return fib(n - 1) + fib(n - 2)\n"
              "fill(k)\n  i = 0\n  while (i < 500)\n    a[i] = (i * k) % 97\n    i = i + 1\n"
              "main()\n  k = 1\n  s = 0\n  while (1)\n    fill(k)\n    s = fib(12) + s\n    k = k + 1\n");
    const std::vector<std::string> on{program("vorn"), "run", watched.string(), "--limit", "2000000"};
    std::vector<std::string> off = on;
    off.emplace_back("--no-watch");
    const auto [unwatched, withwatch] = interleaved(off, on, 4);
    std::printf("\nvorn run of a compiled program to 2,000,000 instructions, %d runs of each in turn:\n\n", runs);
    std::printf("| command | median (us) |\n|---|---:|\n| vorn run --no-watch | %.0f |\n| vorn run | %.0f |\n",
                unwatched, withwatch);
    std::printf("\nwith the watch / without: %.2f\n", withwatch / unwatched);
  }

  std::printf("\nThe compiler on growing sources (same shape, fewer statements):\n\n");
  std::printf("| statements | source bytes | median (us) | above trivial (us) | per statement (us) |\n");
  std::printf("|---:|---:|---:|---:|---:|\n");
  for (const int share : {8, 4, 2, 1}) {
    const int n = statements / share;
    const std::string text = bigsource(n);
    writefile(src, text);
    const double t = median({program("compile"), src.string()});
    std::printf("| %d | %zu | %.0f | %.0f | %.3f |\n", n, text.size(), t, t - trivial, (t - trivial) / n);
  }
  fs::remove_all(workdir);
  return 0;
}
