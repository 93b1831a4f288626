#include "pool.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <new>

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

// A child at work, as the parent sees it.
struct Child {
  std::size_t index = 0;
  pid_t pid = -1;
  std::string bytes;
};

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

// Writes all the bytes, through interruptions and partial writes.
bool writeall(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The child's whole life: grade, send the result, end without running the parent's exit code.
[[noreturn]] void childwork(const Assignment& a, const std::string& path, const Guards& g, int fd) {
  setguards(g);
  int status = 0;
  try {
    if (!writeall(fd, encode(gradesubmission(a, path)))) status = 1;
  } catch (const std::bad_alloc&) {
    status = memoryStatus;
  }
  _exit(status);
}

// What the parent makes of a child's end: its result, or why there is none.
SubmissionResult collect(const Assignment& a, const std::string& path, const Child& c, int status, const Guards& g) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    if (auto s = decode(c.bytes)) return std::move(*s);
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

int processors() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

std::vector<SubmissionResult> gradeall(const Assignment& a, const std::vector<std::string>& paths, int jobs,
                                       const Guards& guards, const std::function<void(std::size_t)>& progress) {
  std::vector<SubmissionResult> results(paths.size());
  std::map<int, Child> active;  // by the read end of its pipe
  std::size_t next = 0;
  std::size_t done = 0;
  std::fflush(nullptr);  // nothing buffered may be written twice
  while (next < paths.size() || !active.empty()) {
    while (next < paths.size() && static_cast<int>(active.size()) < jobs) {
      int fds[2];
      if (pipe(fds) != 0) {
        results[next] = failedsubmission(a, paths[next], "no pipe could be opened to grade this submission");
        ++next;
        progress(++done);
        continue;
      }
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        for (const auto& [fd, c] : active) close(fd);
        childwork(a, paths[next], guards, fds[1]);
      }
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        results[next] = failedsubmission(a, paths[next], "no process could be started to grade this submission");
        ++next;
        progress(++done);
        continue;
      }
      active[fds[0]] = Child{next++, pid, ""};
    }
    std::vector<pollfd> fds;
    for (const auto& [fd, c] : active) fds.push_back(pollfd{fd, POLLIN, 0});
    if (fds.empty()) continue;
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      Child& c = active[p.fd];
      char buf[65536];
      const ssize_t n = read(p.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        c.bytes.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      close(p.fd);
      int status = 0;
      while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
      }
      results[c.index] = collect(a, paths[c.index], c, status, guards);
      active.erase(p.fd);
      progress(++done);
    }
  }
  return results;
}

}  // namespace grader
