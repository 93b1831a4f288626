#include "framing.hpp"

#include "text/joined.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <string_view>

namespace lsp {

namespace {

// The value of a header line's field when its name is the one given, compared without case.
std::optional<std::string_view> field(std::string_view line, std::string_view name) {
  if (line.size() < name.size() + 1 || line[name.size()] != ':') return std::nullopt;
  for (std::size_t k = 0; k < name.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(line[k])) != std::tolower(static_cast<unsigned char>(name[k]))) {
      return std::nullopt;
    }
  }
  std::string_view value = line.substr(name.size() + 1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return value;
}

}  // namespace

Framed takemessage(std::string& buffer, std::string& body) {
  const std::size_t end = buffer.find("\r\n\r\n");
  if (end == std::string::npos) return buffer.size() > 4096 ? Framed::bad : Framed::partial;
  std::optional<std::size_t> length;
  for (std::size_t at = 0; at < end;) {
    std::size_t stop = buffer.find("\r\n", at);
    const std::string_view line(buffer.data() + at, stop - at);
    if (const std::optional<std::string_view> v = field(line, "content-length")) {
      std::size_t n = 0;
      const auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
      if (ec != std::errc() || ptr != v->data() + v->size()) return Framed::bad;
      length = n;
    }
    at = stop + 2;
  }
  if (!length || *length > largestMessage) return Framed::bad;
  if (buffer.size() < end + 4 + *length) return Framed::partial;
  body.assign(buffer, end + 4, *length);
  buffer.erase(0, end + 4 + *length);
  return Framed::message;
}

std::string framed(const std::string& body) {
  return toolchain::joined("Content-Length: ", std::to_string(body.size()), "\r\n\r\n", body);
}

bool FrameReader::waiting() {
  if (!buffer_.empty()) return true;
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

FrameReader::Got FrameReader::next(std::string& body, std::optional<std::chrono::steady_clock::time_point> deadline) {
  for (;;) {
    switch (takemessage(buffer_, body)) {
      case Framed::message: return Got::message;
      case Framed::bad: return Got::bad;
      case Framed::partial: break;
    }
    if (closed_) return Got::closed;
    int wait = -1;
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      wait = static_cast<int>(std::max<long long>(0, left.count()));
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Got::timeout;
    char chunk[65536];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      closed_ = true;
      continue;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

bool writemessage(std::FILE* out, const json& message) {
  const std::string text = framed(message.dump(-1, ' ', false, json::error_handler_t::replace));
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace lsp
