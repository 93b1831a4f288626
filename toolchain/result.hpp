// The toolchain's one way to say that a call failed: a Result holds the value the call made or
// the error that kept it from making one (a stage's message, a sentence for the user), never
// both. A function that can fail returns one; no optional stands for a failure, no flag and no
// exception crosses the library's boundary (the three programs' vorn::Exit ends at the stages).
//
//   Result<std::string> r = readwhole(path);
//   if (!r) return say(r.error());
//   use(*r);
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace toolchain {

// The error of a failed call, to be returned as a Result: `return Failure{why};`.
template <typename E>
struct Failure {
  E error;
};
template <typename E>
Failure(E) -> Failure<E>;
Failure(const char*) -> Failure<std::string>;

template <typename T, typename E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  template <typename F>
  Result(Failure<F> f) : v_(std::in_place_index<1>, E(std::move(f.error))) {}

  // True when the call succeeded.
  explicit operator bool() const { return v_.index() == 0; }
  T& operator*() { return std::get<0>(v_); }
  const T& operator*() const { return std::get<0>(v_); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  const E& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, E> v_;
};

// A call that gives nothing but may fail.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <typename F>
  Result(Failure<F> f) : failed_(true), error_(std::move(f.error)) {}

  explicit operator bool() const { return !failed_; }
  const E& error() const { return error_; }

 private:
  bool failed_ = false;
  E error_{};
};

}  // namespace toolchain
