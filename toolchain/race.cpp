#include "race.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "joined.hpp"
#include "outbuffer.hpp"

namespace toolchain {

namespace {

// ---------------------------------------------------------------- the wire between worker and parent

// A worker's messages: progress (seeds run since the last one), a result, the end of its share.
enum Tag : char { tagProgress = 'P', tagResult = 'R', tagDone = 'E' };

constexpr std::uint64_t progressEvery = 32;  // seeds between a worker's progress messages

// A number on the wire: eight bytes, the lowest first.
void putnumber(std::string& wire, std::uint64_t n) {
  for (int k = 0; k < 8; ++k) wire += static_cast<char>((n >> (8 * k)) & 0xFFu);
}

// Bytes on the wire: their count, then the bytes.
void putbytes(std::string& wire, std::string_view bytes) {
  putnumber(wire, bytes.size());
  wire += bytes;
}

// Reads the wire from its start, each read moving on; nothing once the bytes run out.
class Reader {
 public:
  explicit Reader(std::string_view wire) : wire_(wire) {}
  // What putnumber wrote.
  std::optional<std::uint64_t> number() {
    if (wire_.size() - at_ < 8) return std::nullopt;
    std::uint64_t n = 0;
    for (int k = 0; k < 8; ++k) n |= static_cast<std::uint64_t>(static_cast<unsigned char>(wire_[at_++])) << (8 * k);
    return n;
  }
  // What putbytes wrote.
  std::optional<std::string> bytes() {
    const std::optional<std::uint64_t> n = number();
    if (!n || wire_.size() - at_ < *n) return std::nullopt;
    std::string b(wire_.substr(at_, static_cast<std::size_t>(*n)));
    at_ += static_cast<std::size_t>(*n);
    return b;
  }
  // A message's first byte.
  std::optional<char> tag() {
    if (at_ >= wire_.size()) return std::nullopt;
    return wire_[at_++];
  }
  // The bytes read so far.
  std::size_t used() const { return at_; }

 private:
  std::string_view wire_;
  std::size_t at_ = 0;
};

// Writes all the bytes, through interruptions and partial writes.
bool writeall(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// ---------------------------------------------------------------- tallies

struct Tally {
  std::uint64_t runs = 0;
  std::uint64_t firstseed = 0;
};

using Tallies = std::map<RaceOutcome, Tally>;

// Adds runs that gave an outcome, the lowest of them at seed, to a tally.
void count(Tallies& t, RaceOutcome outcome, std::uint64_t runs, std::uint64_t seed) {
  const auto [it, fresh] = t.try_emplace(std::move(outcome), Tally{0, seed});
  it->second.runs += runs;
  it->second.firstseed = std::min(it->second.firstseed, seed);
}

// ---------------------------------------------------------------- a worker

// Worker w of jobs: the seeds first + w, first + w + jobs, ... up to last, then its tallies.
[[noreturn]] void worker(std::string_view object, const RaceOptions& o, std::uint64_t w, int fd) {
  OutBuffer out;
  Session s(out.file(), nullptr);
  Tallies tallies;
  const std::uint64_t span = o.last - o.first;
  const auto jobs = static_cast<std::uint64_t>(o.jobs);
  std::uint64_t unreported = 0;
  for (std::uint64_t k = w; k <= span; k += jobs) {
    const std::uint64_t seed = o.first + k;
    out.clear();
    if (s.load(object)) _exit(2);
    s.start(RunOptions{o.limit, Schedule::random, seed});
    s.finish();
    count(tallies, outcomeof(s, out), 1, seed);
    if (++unreported == progressEvery) {
      std::string wire(1, tagProgress);
      putnumber(wire, unreported);
      if (!writeall(fd, wire)) _exit(1);
      unreported = 0;
    }
    if (span - k < jobs) break;
  }
  std::string wire(1, tagProgress);
  putnumber(wire, unreported);
  for (const auto& [outcome, t] : tallies) {
    wire += tagResult;
    putnumber(wire, t.runs);
    putnumber(wire, t.firstseed);
    putbytes(wire, outcome.output);
    for (const std::string& end : outcome.ends) putbytes(wire, end);
  }
  wire += tagDone;
  _exit(writeall(fd, wire) ? 0 : 1);
}

// ---------------------------------------------------------------- the parent

struct Worker {
  pid_t pid = -1;
  std::string wire;   // bytes read and not yet taken
  bool done = false;  // its end message came
};

// Takes the whole messages at the front of a worker's bytes; false on a message that
// makes no sense.
bool take(Worker& w, Tallies& tallies, std::uint64_t& runs) {
  for (;;) {
    Reader r(w.wire);
    const std::optional<char> tag = r.tag();
    if (!tag) return true;
    if (*tag == tagProgress) {
      const auto n = r.number();
      if (!n) return true;
      runs += *n;
    } else if (*tag == tagResult) {
      const auto n = r.number();
      const auto seed = r.number();
      RaceOutcome o;
      auto output = r.bytes();
      if (!n || !seed || !output) return true;
      o.output = std::move(*output);
      for (std::string& end : o.ends) {
        auto e = r.bytes();
        if (!e) return true;
        end = std::move(*e);
      }
      count(tallies, std::move(o), *n, *seed);
    } else if (*tag == tagDone) {
      w.done = true;
    } else {
      return false;
    }
    w.wire.erase(0, r.used());
  }
}

// Why a worker's share is missing, or "" when it sent it all.
std::string failure(const Worker& w, int status) {
  if (WIFSIGNALED(status)) return joined("a worker ended with signal ", std::to_string(WTERMSIG(status)));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !w.done) return "a worker failed before its seeds had run";
  return "";
}

// The results, most runs first, then by the first seed.
std::vector<RaceResult> ranked(Tallies& tallies) {
  std::vector<RaceResult> results;
  for (auto& [outcome, t] : tallies) results.push_back(RaceResult{outcome, t.runs, t.firstseed});
  std::sort(results.begin(), results.end(), [](const RaceResult& a, const RaceResult& b) {
    return a.runs != b.runs ? a.runs > b.runs : a.firstseed < b.firstseed;
  });
  return results;
}

}  // namespace

std::string coreend(const Session& s, int core) {
  switch (s.core(core).end) {
    case CoreEnd::none: return "not started";
    case CoreEnd::stopped: return "stopped";
    case CoreEnd::limit: return "limit";
    case CoreEnd::running: return "running";
    case CoreEnd::fault: break;
  }
  return joined("error: ", s.fault()->text, " at ", std::to_string(s.fault()->at));
}

RaceOutcome outcomeof(const Session& s, OutBuffer& out) {
  RaceOutcome o;
  o.output = out.text();
  for (int c = 0; c < isa::coreCount; ++c) o.ends[static_cast<std::size_t>(c)] = coreend(s, c);
  return o;
}

RaceReport race(std::string_view object, const RaceOptions& options,
                const std::function<void(std::uint64_t)>& progress) {
  RaceOptions o = options;
  const std::uint64_t span = o.last - o.first;
  if (span < static_cast<std::uint64_t>(o.jobs)) o.jobs = static_cast<int>(span + 1);
  RaceReport report;
  Tallies tallies;
  std::map<int, Worker> workers;  // by the read end of its pipe
  std::fflush(nullptr);           // nothing buffered may be written twice
  for (int w = 0; w < o.jobs; ++w) {
    int fds[2];
    if (pipe(fds) != 0) {
      report.error = std::string("no pipe for a worker: ") + std::strerror(errno);
      break;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      for (const auto& [fd, other] : workers) close(fd);
      worker(object, o, static_cast<std::uint64_t>(w), fds[1]);
    }
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      report.error = std::string("no worker process: ") + std::strerror(errno);
      break;
    }
    workers[fds[0]] = Worker{pid, "", false};
  }
  while (!workers.empty()) {
    std::vector<pollfd> fds;
    for (const auto& [fd, w] : workers) fds.push_back(pollfd{fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      Worker& w = workers[p.fd];
      char buf[65536];
      const ssize_t n = read(p.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        w.wire.append(buf, static_cast<std::size_t>(n));
        const std::uint64_t before = report.runs;
        if (!take(w, tallies, report.runs)) report.error = "a worker sent what no worker sends";
        if (report.runs != before) progress(report.runs);
        continue;
      }
      close(p.fd);
      int status = 0;
      while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
      const std::string why = failure(w, status);
      if (!why.empty() && report.error.empty()) report.error = why;
      workers.erase(p.fd);
    }
  }
  report.results = ranked(tallies);
  return report;
}

}  // namespace toolchain
