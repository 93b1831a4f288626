// Values on the pipe from a forked child to its parent: fixed-size values in the machine's
// own byte order (both ends are this program) and byte strings after their length, read back
// in the order they were put.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace toolchain {

template <typename T>
void put(std::string& out, T v) {
  static_assert(std::is_trivially_copyable_v<T>);
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

inline void put(std::string& out, std::string_view s) {
  put<std::uint64_t>(out, s.size());
  out += s;
}
inline void put(std::string& out, const std::string& s) { put(out, std::string_view(s)); }

// Reads the bytes back in the order put wrote them; fails once anything is missing.
class Taker {
 public:
  explicit Taker(std::string_view bytes) : rest_(bytes) {}

  template <typename T>
  T take() {
    T v{};
    if (rest_.size() < sizeof v) {
      ok_ = false;
      return v;
    }
    std::memcpy(&v, rest_.data(), sizeof v);
    rest_.remove_prefix(sizeof v);
    used_ += sizeof v;
    return v;
  }

  std::string text() {
    const auto n = take<std::uint64_t>();
    if (!ok_ || rest_.size() < n) {
      ok_ = false;
      return "";
    }
    std::string s(rest_.substr(0, n));
    rest_.remove_prefix(n);
    used_ += n;
    return s;
  }

  bool ok() const { return ok_; }
  // Every byte was taken, and each whole.
  bool done() const { return ok_ && rest_.empty(); }
  // The bytes taken so far.
  std::size_t used() const { return used_; }

 private:
  std::string_view rest_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace toolchain
