#include "similar.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <queue>
#include <tuple>
#include <unordered_set>

#include "build/tokens.hpp"

namespace grader {

namespace {

using Hash = std::uint64_t;
using toolchain::Token;
using toolchain::TokenKind;

// A fingerprint: a run's hash and the token its run begins at.
struct Print {
  Hash hash = 0;
  std::size_t at = 0;
};

struct Fingerprinted {
  std::vector<Token> tokens;
  std::vector<Hash> hashes;         // of each token
  std::vector<std::size_t> within;  // the definition each token belongs to, by number
  std::vector<Print> prints;        // winnowed, in the order of the tokens
};

// A 64-bit mixing step (the finaliser of splitmix64): every bit of the input reaches every
// bit of the output.
Hash mix(Hash h) {
  h += 0x9E3779B97F4A7C15u;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  return h ^ (h >> 31);
}

// A token's hash: its kind and code, and a number's or string's text.
Hash tokenhash(const Token& t) {
  Hash h = (static_cast<Hash>(t.kind) << 32) | static_cast<std::uint32_t>(t.code);
  for (const char c : t.text) h = mix(h ^ static_cast<unsigned char>(c));
  return mix(h);
}

// The definitions of a program as ranges of its tokens: a new one begins at each line whose
// first token stands in column 1.
std::vector<std::pair<std::size_t, std::size_t>> definitions(const std::vector<Token>& tokens) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t begin = 0;
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    if (tokens[k - 1].kind == TokenKind::lineend && tokens[k].column == 1) {
      ranges.emplace_back(begin, k);
      begin = k;
    }
  }
  if (begin < tokens.size()) ranges.emplace_back(begin, tokens.size());
  return ranges;
}

// The hash of every run of gramTokens tokens inside one definition, by the token it begins at.
std::vector<Print> runs(const std::vector<Token>& tokens, const std::vector<Hash>& hashes) {
  std::vector<Print> out;
  for (const auto& [begin, end] : definitions(tokens)) {
    for (std::size_t k = begin; k + gramTokens <= end; ++k) {
      Hash h = 0;
      for (std::size_t i = 0; i < gramTokens; ++i) h = mix(h ^ hashes[k + i]);
      out.push_back(Print{h, k});
    }
  }
  return out;
}

// The hash of each token.
std::vector<Hash> tokenhashes(const std::vector<Token>& tokens) {
  std::vector<Hash> hashes(tokens.size());
  std::transform(tokens.begin(), tokens.end(), hashes.begin(), tokenhash);
  return hashes;
}

// The winnowed fingerprints of runs: in each window of windowGrams runs that follow one
// another in one definition, the least hash (the rightmost of equals), each taken once.
std::vector<Print> winnow(const std::vector<Print>& all) {
  std::vector<Print> kept;
  std::size_t last = SIZE_MAX;  // the run last taken
  for (std::size_t first = 0; first < all.size();) {
    // A window ends where the runs stop following one another (a new definition).
    std::size_t end = first + 1;
    while (end < all.size() && end - first < windowGrams && all[end].at == all[end - 1].at + 1) ++end;
    std::size_t least = first;
    for (std::size_t k = first; k < end; ++k) {
      if (all[k].hash <= all[least].hash) least = k;
    }
    if (least != last) kept.push_back(all[least]);
    last = least;
    const bool contiguous = end < all.size() && all[end].at == all[end - 1].at + 1;
    first = contiguous ? first + 1 : end;
  }
  return kept;
}

// A program's tokens, the definition each stands in, and its winnowed fingerprints.
Fingerprinted fingerprint(std::string_view text) {
  Fingerprinted f;
  f.tokens = toolchain::sourcetokens(text);
  f.hashes = tokenhashes(f.tokens);
  f.within.resize(f.tokens.size());
  const auto ranges = definitions(f.tokens);
  for (std::size_t d = 0; d < ranges.size(); ++d) {
    for (std::size_t k = ranges[d].first; k < ranges[d].second; ++k) f.within[k] = d;
  }
  f.prints = winnow(runs(f.tokens, f.hashes));
  return f;
}

// A stretch of tokens two programs hold alike: from a's token a and b's token b on, `length`.
struct Stretch {
  std::size_t a = 0, b = 0, length = 0;
};

// The whole stretch a shared fingerprint lies in: the run extended both ways while the tokens
// agree, inside the definitions the run stands in.
Stretch stretchof(const Fingerprinted& x, const Fingerprinted& y, std::size_t a, std::size_t b) {
  const std::size_t dx = x.within[a], dy = y.within[b];
  const auto alike = [&](std::size_t i, std::size_t j) {
    return x.within[i] == dx && y.within[j] == dy && x.hashes[i] == y.hashes[j];
  };
  std::size_t first = 0;
  while (first < a && first < b && alike(a - first - 1, b - first - 1)) ++first;
  std::size_t end = gramTokens;
  while (a + end < x.tokens.size() && b + end < y.tokens.size() && alike(a + end, b + end)) ++end;
  return Stretch{a - first, b - first, first + end};
}

// The distinct hashes of a program's fingerprints, sorted.
std::vector<Hash> distinct(const std::vector<Print>& prints) {
  std::vector<Hash> hashes;
  for (const Print& p : prints) hashes.push_back(p.hash);
  std::sort(hashes.begin(), hashes.end());
  hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
  return hashes;
}

// The passages two programs share: each common fingerprint's stretch of alike tokens, each
// stretch once, a stretch that lies inside another on both sides left out.
std::vector<Passage> passages(const Fingerprinted& a, const Fingerprinted& b, const std::vector<Hash>& shared) {
  std::vector<Stretch> stretches;
  for (const Print& pa : a.prints) {
    if (!std::binary_search(shared.begin(), shared.end(), pa.hash)) continue;
    for (const Print& pb : b.prints) {
      if (pb.hash == pa.hash && a.hashes[pa.at] == b.hashes[pb.at]) stretches.push_back(stretchof(a, b, pa.at, pb.at));
    }
  }
  const auto inside = [](const Stretch& p, const Stretch& q) {
    return q.a <= p.a && p.a + p.length <= q.a + q.length && q.b <= p.b && p.b + p.length <= q.b + q.length;
  };
  std::sort(stretches.begin(), stretches.end(), [](const Stretch& p, const Stretch& q) {
    return std::make_tuple(q.length, p.a, p.b) < std::make_tuple(p.length, q.a, q.b);  // the longest first
  });
  std::vector<Stretch> kept;
  for (const Stretch& st : stretches) {
    if (std::none_of(kept.begin(), kept.end(), [&](const Stretch& k) { return inside(st, k); })) kept.push_back(st);
  }
  std::vector<Passage> out;
  for (const Stretch& st : kept) {
    out.push_back(Passage{a.tokens[st.a].line, a.tokens[st.a + st.length - 1].line, b.tokens[st.b].line,
                          b.tokens[st.b + st.length - 1].line});
  }
  std::sort(out.begin(), out.end(), [](const Passage& p, const Passage& q) {
    return std::tie(p.afirst, p.bfirst) < std::tie(q.afirst, q.bfirst);
  });
  return out;
}

// The order of pairs in the report: the larger share, then the fingerprints shared, then the
// programs' order.
bool before(const SimilarPair& x, const SimilarPair& y) {
  if (x.rank() != y.rank()) return x.rank() > y.rank();
  if (x.shared != y.shared) return x.shared > y.shared;
  return std::tie(x.a, x.b) < std::tie(y.a, y.b);
}

}  // namespace

Similarity similarity(std::vector<Compared> programs, std::string_view starter, std::size_t top) {
  Similarity s;
  s.programs = std::move(programs);
  const std::size_t n = s.programs.size();
  std::vector<Fingerprinted> prints;
  for (const Compared& c : s.programs) prints.push_back(fingerprint(c.text));
  // Every run of the starter, not its fingerprints alone: none of its code counts.
  std::unordered_set<Hash> given;
  const std::vector<Token> starting = toolchain::sourcetokens(starter);
  for (const Print& p : runs(starting, tokenhashes(starting))) given.insert(p.hash);

  // Each distinct fingerprint with the programs that hold it, and each program's by their index.
  std::vector<std::pair<Hash, std::uint32_t>> held;
  for (std::size_t i = 0; i < n; ++i) {
    for (const Hash h : distinct(prints[i].prints)) {
      if (given.count(h) == 0) held.emplace_back(h, static_cast<std::uint32_t>(i));
    }
  }
  std::sort(held.begin(), held.end());
  std::vector<std::vector<std::uint32_t>> holders;   // by fingerprint
  std::vector<Hash> hashes;                          // the fingerprint of each
  std::vector<std::vector<std::uint32_t>> owned(n);  // each program's fingerprints that count
  for (std::size_t k = 0; k < held.size();) {
    std::size_t end = k;
    std::vector<std::uint32_t> who;
    while (end < held.size() && held[end].first == held[k].first) who.push_back(held[end++].second);
    if (n >= commonFrom && 2 * who.size() > n) {
      ++s.common;
    } else {
      for (const std::uint32_t i : who) owned[i].push_back(static_cast<std::uint32_t>(holders.size()));
      hashes.push_back(held[k].first);
      holders.push_back(std::move(who));
    }
    k = end;
  }
  for (const auto& o : owned) s.counted.push_back(o.size());

  // The fingerprints each pair shares, counted from the holders of each; the best `top` kept.
  const auto worse = [](const SimilarPair& x, const SimilarPair& y) { return before(x, y); };
  std::priority_queue<SimilarPair, std::vector<SimilarPair>, decltype(worse)> best(worse);
  std::vector<std::uint32_t> count(n, 0);
  std::vector<std::uint32_t> touched;
  for (std::size_t i = 0; i < n && top > 0; ++i) {
    for (const std::uint32_t f : owned[i]) {
      for (const std::uint32_t j : holders[f]) {
        if (j <= i) continue;
        if (count[j]++ == 0) touched.push_back(j);
      }
    }
    for (const std::uint32_t j : touched) {
      SimilarPair p;
      p.a = i;
      p.b = j;
      p.shared = count[j];
      p.ashare = static_cast<double>(count[j]) / static_cast<double>(owned[i].size());
      p.bshare = static_cast<double>(count[j]) / static_cast<double>(owned[j].size());
      if (best.size() < top) {
        best.push(p);
      } else if (before(p, best.top())) {
        best.pop();
        best.push(p);
      }
      count[j] = 0;
    }
    touched.clear();
  }
  while (!best.empty()) {
    s.pairs.push_back(best.top());
    best.pop();
  }
  std::sort(s.pairs.begin(), s.pairs.end(), before);

  // The passages of the pairs kept.
  for (SimilarPair& p : s.pairs) {
    std::vector<Hash> shared;
    std::set_intersection(owned[p.a].begin(), owned[p.a].end(), owned[p.b].begin(), owned[p.b].end(),
                          std::back_inserter(shared));
    for (Hash& h : shared) h = hashes[h];
    std::sort(shared.begin(), shared.end());
    p.passages = passages(prints[p.a], prints[p.b], shared);
  }
  return s;
}

}  // namespace grader
