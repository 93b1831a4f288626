#include "pool.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "explore/children.hpp"
#include "grade.hpp"
#include "wire.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define VORN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ASAN 1
#endif
#endif

namespace grader {

namespace {

// The exit status of a child whose memory guard made an allocation fail.
constexpr int memoryStatus = 3;

// The address space this process holds now, in bytes.
rlim_t addressspace() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (f != nullptr) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// The child's limits: CPU time (SIGXCPU, then SIGKILL a second later), memory beyond what it
// holds at the fork, and no core files.
void setguards(const Guards& g) {
  const rlimit cpu{static_cast<rlim_t>(g.cpuseconds), static_cast<rlim_t>(g.cpuseconds) + 1};
  setrlimit(RLIMIT_CPU, &cpu);
  const rlimit core{0, 0};
  setrlimit(RLIMIT_CORE, &core);
  if (memoryguarded()) {
    const rlim_t as = addressspace() + static_cast<rlim_t>(g.memorymb) * 1024 * 1024;
    const rlimit mem{as, as};
    setrlimit(RLIMIT_AS, &mem);
  }
}

// The child's whole life: grade, send the result, end without running the parent's exit code.
[[noreturn]] void childwork(const std::function<SubmissionResult()>& grade, const Guards& g, int fd) {
  setguards(g);
  int status = 0;
  try {
    if (!toolchain::writeall(fd, encode(grade()))) status = 1;
  } catch (const std::bad_alloc&) {
    status = memoryStatus;
  }
  _exit(status);
}

// What the parent makes of a child's end: its result, or why there is none.
SubmissionResult collect(const Assignment& a, const std::string& path, const std::string& bytes, int status,
                         const Guards& g) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    if (auto s = decode(bytes)) return std::move(*s);
    return failedsubmission(a, path, "the grading of this submission left no result");
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == memoryStatus) {
    return failedsubmission(
        a, path, "the memory guard of " + std::to_string(g.memorymb) + " MB stopped the grading of this submission");
  }
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
    return failedsubmission(
        a, path, "the CPU-time guard of " + std::to_string(g.cpuseconds) + " s stopped the grading of this submission");
  }
  if (WIFSIGNALED(status)) {
    return failedsubmission(a, path,
                            "the grading of this submission ended with signal " + std::to_string(WTERMSIG(status)));
  }
  return failedsubmission(a, path,
                          "the grading of this submission failed with status " + std::to_string(WEXITSTATUS(status)));
}

}  // namespace

bool memoryguarded() {
#ifdef VORN_ASAN
  return false;
#else
  return true;
#endif
}

std::vector<SubmissionResult> gradeall(const Assignment& a, const std::vector<std::string>& paths, int jobs,
                                       const Guards& guards, const std::function<void(std::size_t)>& progress) {
  return gradeeach(
      a, paths, jobs, guards, [&](std::size_t k) { return gradesubmission(a, paths[k]); }, progress);
}

std::vector<SubmissionResult> gradeeach(const Assignment& a, const std::vector<std::string>& paths, int jobs,
                                        const Guards& guards, const std::function<SubmissionResult(std::size_t)>& grade,
                                        const std::function<void(std::size_t)>& progress) {
  std::vector<SubmissionResult> results(paths.size());
  std::vector<std::string> bytes(paths.size());  // what each child sent
  std::size_t done = 0;
  toolchain::ChildHandlers h;
  h.work = [&](std::size_t k, int fd) { childwork([&] { return grade(k); }, guards, fd); };
  h.received = [&](std::size_t k, std::string_view b) { bytes[k] += b; };
  h.ended = [&](std::size_t k, int status) {
    results[k] = collect(a, paths[k], bytes[k], status, guards);
    std::string().swap(bytes[k]);
    progress(++done);
  };
  h.failed = [&](std::size_t k, bool nopipe, int) {
    results[k] = failedsubmission(a, paths[k],
                                  nopipe ? "no pipe could be opened to grade this submission"
                                         : "no process could be started to grade this submission");
    progress(++done);
  };
  toolchain::runchildren(paths.size(), jobs, h);
  return results;
}

}  // namespace grader
