// vorn lsp as an editor runs it: messages framed on its standard input and output, nothing
// else ever written to either, the debounce in real time, and the exit status of each way the
// protocol can end.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "framing.hpp"

extern char** environ;

namespace {

using lsp::json;
using Clock = std::chrono::steady_clock;

// vorn lsp in a child process, talked to through pipes.
class Child {
 public:
  explicit Child(std::vector<std::string> args = {}) {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    for (const int fd : {in[1], out[0], err[0]}) posix_spawn_file_actions_addclose(&fa, fd);
    std::vector<std::string> argv{VORN_PATH, "lsp"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, VORN_PATH, &fa, nullptr, raw.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]), close(out[1]), close(err[1]);
    in_ = in[1], out_ = out[0], err_ = err[0];
  }
  ~Child() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
    close(out_), close(err_);
  }
  void write(const std::string& bytes) { ASSERT_EQ(::write(in_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void send(const json& m) { write(lsp::framed(m.dump())); }
  void closeinput() { close(in_), in_ = -1; }

  // The next message, within the time given; null when none came.
  json next(std::chrono::milliseconds within = std::chrono::milliseconds(5000)) {
    const auto deadline = Clock::now() + within;
    std::string body;
    for (;;) {
      if (lsp::takemessage(buffer_, body) == lsp::Framed::message) return json::parse(body);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{out_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return nullptr;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return nullptr;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // The exit status, and whatever is left on standard output and standard error.
  int wait(std::string& rest, std::string& errors) {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    char chunk[4096];
    for (ssize_t n; (n = read(out_, chunk, sizeof chunk)) > 0;) buffer_.append(chunk, static_cast<std::size_t>(n));
    for (ssize_t n; (n = read(err_, chunk, sizeof chunk)) > 0;) errors.append(chunk, static_cast<std::size_t>(n));
    rest = buffer_;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string buffer_;
};

json request(int id, const std::string& method, const json& params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}
json notification(const std::string& method, const json& params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}
json open(const std::string& uri, const std::string& text) {
  return notification("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"languageId", "vorn"}, {"version", 1}, {"text", text}}}});
}

// The messages read until one satisfies `until` (included), or none comes in time.
template <typename Until>
std::vector<json> readuntil(Child& c, Until until) {
  std::vector<json> seen;
  for (json m = c.next(); !m.is_null(); m = c.next()) {
    seen.push_back(m);
    if (until(m)) break;
  }
  return seen;
}

TEST(Process, ASessionEndsWithStatus0AndWritesOnlyMessages) {
  Child c;
  c.send(request(1, "initialize", {{"capabilities", json::object()}, {"processId", nullptr}}));
  EXPECT_EQ(c.next()["result"]["capabilities"]["positionEncoding"], "utf-16");
  c.send(notification("initialized", json::object()));
  c.send(open("file:///w/cond.vn", "main()\n  x = 4\n  if (x > 3\n    print(\"big\\n\")\n"));
  const json published = c.next();
  ASSERT_EQ(published["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(published["params"]["diagnostics"][0]["range"]["start"], json({{"line", 2}, {"character", 11}}));
  c.send(request(2, "shutdown", nullptr));
  EXPECT_EQ(c.next(), json({{"jsonrpc", "2.0"}, {"id", 2}, {"result", nullptr}}));
  c.send(notification("exit", nullptr));
  std::string rest, errors;
  EXPECT_EQ(c.wait(rest, errors), 0);
  EXPECT_EQ(rest, "");
  EXPECT_EQ(errors, "");
}

TEST(Process, ChangesInQuickSuccessionGiveOneBuildAfterTheLast) {
  Child c({"--debounce", "150"});
  c.send(request(1, "initialize", {{"capabilities", json::object()}}));
  c.next();
  c.send(open("file:///w/d.vn", "main()\n  x = 1\n"));
  EXPECT_EQ(c.next()["params"]["version"], 1);
  Clock::time_point last;
  for (int v = 2; v <= 5; ++v) {
    c.send(notification("textDocument/didChange",
                        {{"textDocument", {{"uri", "file:///w/d.vn"}, {"version", v}}},
                         {"contentChanges", {{{"text", v % 2 ? "main(\n" : "main()\n  print(1)\n"}}}}}));
    last = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::vector<json> seen = readuntil(c, [](const json& m) { return m.value("method", "") == "textDocument/publishDiagnostics"; });
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last).count();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["params"]["version"], 5);
  ASSERT_EQ(seen[0]["params"]["diagnostics"].size(), 1u) << "the last text's, which does not build";
  EXPECT_EQ(seen[0]["params"]["diagnostics"][0]["severity"], 1);
  EXPECT_GE(waited, 140);
  EXPECT_TRUE(c.next(std::chrono::milliseconds(300)).is_null()) << "no second build of the same text";
}

TEST(Process, TheWaysTheInputCanEnd) {
  struct Case {
    const char* name;
    std::string input;
    bool close;
    int status;
  };
  const std::string init = lsp::framed(request(1, "initialize", {{"capabilities", json::object()}}).dump());
  const std::string exit = lsp::framed(notification("exit", nullptr).dump());
  const Case cases[] = {
      {"exit without shutdown", init + exit, false, 1},
      {"the input ends", init, true, 1},
      {"a header of no length", init + "Content-Type: x\r\n\r\n{}", true, 1},
      {"a length that is no number", "Content-Length: ten\r\n\r\n", true, 1},
      {"a length past the largest message", "Content-Length: 99999999999\r\n\r\n", true, 1},
      {"a body that is no JSON, then exit", lsp::framed("{]") + exit, false, 1},
  };
  for (const Case& k : cases) {
    Child c;
    c.write(k.input);
    if (k.close) c.closeinput();
    std::string rest, errors;
    const int status = c.wait(rest, errors);
    EXPECT_EQ(status, k.status) << k.name;
    EXPECT_EQ(errors, "") << k.name;
    // What it wrote is whole messages, nothing else.
    std::string body;
    while (lsp::takemessage(rest, body) == lsp::Framed::message) EXPECT_FALSE(json::parse(body, nullptr, false).is_discarded()) << k.name;
    EXPECT_EQ(rest, "") << k.name;
  }
}

}  // namespace
