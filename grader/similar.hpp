// How much of their programs submissions share: evidence for a person to read, never a
// verdict. Each program is read as the compiler's tokens with every name replaced by its kind,
// so that renamed names, changed comments and blank lines change nothing; its definitions are
// cut apart, so that their order changes nothing either. Its fingerprints are winnowed from the
// hashes of its runs of gramTokens tokens: the least hash of each window of windowGrams runs,
// which keeps at least one fingerprint of every shared run of gramTokens + windowGrams - 1
// tokens. A starter's runs count for no one, nor do fingerprints that more than half of the
// submissions hold (code every solution shares), once there are commonFrom of them: of two or
// three, any two are more than half.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace grader {

inline constexpr std::size_t gramTokens = 10;
inline constexpr std::size_t windowGrams = 4;
inline constexpr std::size_t commonFrom = 4;

// A program compared: its name in the reports (the submission's path as given) and its text.
struct Compared {
  std::string name;
  std::string text;
};

// Lines of two programs that hold the same code, each from first to last.
struct Passage {
  int afirst = 0, alast = 0;
  int bfirst = 0, blast = 0;
};

struct SimilarPair {
  std::size_t a = 0, b = 0;       // the programs, by their index, a before b
  std::size_t shared = 0;         // fingerprints both hold
  double ashare = 0;              // the part of a's fingerprints that b holds
  double bshare = 0;              // the part of b's that a holds
  std::vector<Passage> passages;  // in a's order

  double rank() const { return ashare > bshare ? ashare : bshare; }
};

struct Similarity {
  std::vector<Compared> programs;
  std::vector<std::size_t> counted;  // the fingerprints of each program that count
  std::size_t common = 0;            // fingerprints left out as held by more than half
  std::vector<SimilarPair> pairs;    // the top pairs, by rank, then by fingerprints shared
};

// Compares every program with every other; keeps the `top` pairs that share the most, with
// their passages. `starter` is the text every submission was given (empty: none).
Similarity similarity(std::vector<Compared> programs, std::string_view starter, std::size_t top);

// The reports: a table for a terminal, CSV (a row per pair), one self-contained HTML page with
// each pair's passages side by side.
std::string similarsummary(const Similarity& s);
std::string similarcsv(const Similarity& s);
std::string similarhtml(const Similarity& s);

}  // namespace grader
