// Work in forked child processes, at most `jobs` at a time: the libraries keep their state in
// globals, so each child is a copy with a machine of its own. A child writes to its parent
// through a pipe; the parent hears what each sends and how each ended. The race and the
// grader share it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace toolchain {

struct ChildHandlers {
  // The work of task k in its child, writing to fd; it ends the child with _exit.
  std::function<void(std::size_t task, int fd)> work;
  // Bytes that came from task k's child.
  std::function<void(std::size_t task, std::string_view bytes)> received;
  // Task k's child closed its pipe and ended with this wait status.
  std::function<void(std::size_t task, int status)> ended;
  // No child could be made for task k: no pipe (nopipe) or no process, errno in `error`.
  std::function<void(std::size_t task, bool nopipe, int error)> failed;
};

// Runs the tasks 0 to tasks - 1, each in a child of its own, jobs of them at a time. A child
// ends with the thread that forked it, however that ends (SIGKILL included): call it from the
// main thread, whose end is the process's.
void runchildren(std::size_t tasks, int jobs, const ChildHandlers& h);

// Writes all the bytes, through interruptions and partial writes.
bool writeall(int fd, std::string_view bytes);

// The processors of this machine, at least 1: the workers to start.
int processors();

}  // namespace toolchain
