#include "explore/children.hpp"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <vector>

namespace toolchain {

namespace {

// A child at work, as the parent sees it.
struct Child {
  std::size_t task = 0;
  pid_t pid = -1;
};

// Makes a new child end with its parent: the kernel sends it SIGKILL when the thread that
// forked it ends, and a parent that ended before this ran has left it an orphan already.
void diewith(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
}

}  // namespace

void runchildren(std::size_t tasks, int jobs, const ChildHandlers& h) {
  std::map<int, Child> active;  // by the read end of its pipe
  std::size_t next = 0;
  const pid_t parent = getpid();
  std::fflush(nullptr);  // nothing buffered may be written twice
  while (next < tasks || !active.empty()) {
    while (next < tasks && static_cast<int>(active.size()) < jobs) {
      const std::size_t task = next++;
      int fds[2];
      if (pipe(fds) != 0) {
        h.failed(task, true, errno);
        continue;
      }
      const pid_t pid = fork();
      if (pid == 0) {
        diewith(parent);
        close(fds[0]);
        for (const auto& [fd, c] : active) close(fd);
        h.work(task, fds[1]);
        _exit(1);  // work that returned instead of ending its child
      }
      const int error = errno;
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        h.failed(task, false, error);
        continue;
      }
      active[fds[0]] = Child{task, pid};
    }
    std::vector<pollfd> fds;
    for (const auto& [fd, c] : active) fds.push_back(pollfd{fd, POLLIN, 0});
    if (fds.empty()) continue;
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      const Child c = active[p.fd];
      char buf[65536];
      const ssize_t n = read(p.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        h.received(c.task, std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      close(p.fd);
      int status = 0;
      while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
      }
      active.erase(p.fd);
      h.ended(c.task, status);
    }
  }
}

bool writeall(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int processors() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace toolchain
