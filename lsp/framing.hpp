// The framing both protocols of the editors share: each message is a header (its length in a
// "Content-Length: N" line; other header lines are read and passed over), an empty line, and
// N bytes of JSON. Read from a file descriptor through a buffer of its own, so that a server
// can wait for the next message with a deadline; written to a stream, whole, then flushed.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace lsp {

using json = nlohmann::json;

// The largest message a server takes: a source the toolchain refuses is far smaller.
inline constexpr std::size_t largestMessage = std::size_t{64} << 20;

// What the buffer's front holds.
enum class Framed {
  message,  // a whole message, taken off the buffer
  partial,  // not all of one yet
  bad,      // a header that cannot be read, or a length past largestMessage
};

// Takes one message's body off the front of the bytes read so far.
Framed takemessage(std::string& buffer, std::string& body);

// The header and body of a message.
std::string framed(const std::string& body);

class FrameReader {
 public:
  explicit FrameReader(int fd) : fd_(fd) {}

  enum class Got { message, timeout, closed, bad };
  // The next message's body; waits until the deadline when one is given, else for ever.
  Got next(std::string& body, std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
  // Whether a message or part of one is already waiting.
  bool waiting();

 private:
  int fd_;
  std::string buffer_;
  bool closed_ = false;
};

// Writes a message and flushes; false when the stream could not take it.
bool writemessage(std::FILE* out, const json& message);

}  // namespace lsp
