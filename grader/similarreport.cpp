// The reports of a comparison: a table on a terminal, CSV, and one self-contained HTML page
// with each pair's shared passages side by side, under the same content security policy as
// the grade report.
#include <cstdio>

#include "build/program.hpp"
#include "diagnose/diagnostics.hpp"
#include "escape.hpp"
#include "similar.hpp"
#include "text/lines.hpp"

namespace grader {

namespace {

// A share as a percentage with one decimal.
std::string percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", share * 100);
  return text;
}

// "line 7" or "lines 7-12".
std::string lines(int first, int last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + "-" + std::to_string(last);
}

constexpr const char* style = R"(
body { font: 15px/1.4 system-ui, sans-serif; margin: 2em auto; max-width: 80em; color: #1c2430; padding: 0 1em; }
h1 { font-size: 1.6em; } h2 { margin-top: 2em; border-bottom: 1px solid #d0d6de; }
table { border-collapse: collapse; margin: .5em 0; }
td, th { padding: .25em .7em; text-align: left; vertical-align: top; border-bottom: 1px solid #e5e8ec; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
table.passage { width: 100%; table-layout: fixed; }
pre { background: #f4f6f8; padding: .5em; margin: .3em 0; overflow: auto; white-space: pre; }
p.note { background: #fff7e0; border: 1px solid #e8d9a8; padding: .5em .8em; }
)";

// A program's lines first to last, each after its number.
std::string numbered(const std::string& text, int first, int last) {
  std::string out;
  for (int l = first; l <= last; ++l) {
    char number[16];
    std::snprintf(number, sizeof number, "%4d  ", l);
    out += number + xmlbytes(toolchain::textline(text, l)) + "\n";
  }
  return out;
}

}  // namespace

std::string similarsummary(const Similarity& s) {
  std::string out = "a in b  b in a  a, b\n";
  for (const SimilarPair& p : s.pairs) {
    char shares[32];
    std::snprintf(shares, sizeof shares, "%5s%%  %5s%%  ", percent(p.ashare).c_str(), percent(p.bshare).c_str());
    out += shares + toolchain::shown(s.programs[p.a].name) + ", " + toolchain::shown(s.programs[p.b].name) + "\n";
  }
  if (s.pairs.empty()) out += "(no two programs share a fingerprint)\n";
  return out;
}

std::string similarcsv(const Similarity& s) {
  std::string out = "a,b,a_in_b_percent,b_in_a_percent,shared_fingerprints,a_fingerprints,b_fingerprints\n";
  for (const SimilarPair& p : s.pairs) {
    out += csvcell(bytechars(s.programs[p.a].name)) + "," + csvcell(bytechars(s.programs[p.b].name)) + "," +
           percent(p.ashare) + "," + percent(p.bshare) + "," + std::to_string(p.shared) + "," +
           std::to_string(s.counted[p.a]) + "," + std::to_string(s.counted[p.b]) + "\n";
  }
  return out;
}

std::string similarhtml(const Similarity& s) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<title>Similar submissions</title>\n<style>";
  out += style;
  out += "</style>\n</head>\n<body>\n<h1>Similar submissions</h1>\n";
  out +=
      "<p class=\"note\">What these pairs share is evidence for a person to read, never a verdict: solutions of "
      "one small assignment come out alike, and a shared starter or a hint given in class makes them more so. Read "
      "the passages before you speak to anyone.</p>\n";
  out += "<p id=\"overview\">" + std::to_string(s.programs.size()) + " submissions compared; " +
         std::to_string(s.common) + " fingerprints left out as held by more than half of them.</p>\n";
  out +=
      "<table id=\"pairs\">\n<tr><th class=\"num\">#</th><th>a</th><th>b</th><th class=\"num\">a in b</th>"
      "<th class=\"num\">b in a</th></tr>\n";
  for (std::size_t k = 0; k < s.pairs.size(); ++k) {
    const SimilarPair& p = s.pairs[k];
    out += "<tr class=\"pair\" data-a=\"" + xmlbytes(s.programs[p.a].name) + "\" data-b=\"" +
           xmlbytes(s.programs[p.b].name) + "\"><td class=\"num\"><a href=\"#p" + std::to_string(k + 1) + "\">" +
           std::to_string(k + 1) + "</a></td><td>" + xmlbytes(s.programs[p.a].name) + "</td><td>" +
           xmlbytes(s.programs[p.b].name) + "</td><td class=\"num\">" + percent(p.ashare) + "%</td><td class=\"num\">" +
           percent(p.bshare) + "%</td></tr>\n";
  }
  out += "</table>\n";
  for (std::size_t k = 0; k < s.pairs.size(); ++k) {
    const SimilarPair& p = s.pairs[k];
    const Compared& a = s.programs[p.a];
    const Compared& b = s.programs[p.b];
    out += "<section class=\"pair\" id=\"p" + std::to_string(k + 1) + "\">\n<h2>" + std::to_string(k + 1) + ". " +
           xmlbytes(a.name) + " and " + xmlbytes(b.name) + "</h2>\n<p>" + percent(p.ashare) + "% of " +
           xmlbytes(a.name) + " is found in " + xmlbytes(b.name) + ", " + percent(p.bshare) + "% the other way; " +
           std::to_string(p.passages.size()) + " shared passages.</p>\n";
    for (const Passage& q : p.passages) {
      out += "<table class=\"passage\" data-a-lines=\"" + std::to_string(q.afirst) + "-" + std::to_string(q.alast) +
             "\" data-b-lines=\"" + std::to_string(q.bfirst) + "-" + std::to_string(q.blast) + "\"><tr><th>" +
             xmlbytes(a.name) + ", " + lines(q.afirst, q.alast) + "</th><th>" + xmlbytes(b.name) + ", " +
             lines(q.bfirst, q.blast) + "</th></tr>\n<tr><td><pre>" + numbered(a.text, q.afirst, q.alast) +
             "</pre></td><td><pre>" + numbered(b.text, q.bfirst, q.blast) + "</pre></td></tr></table>\n";
    }
    out += "</section>\n";
  }
  return out + "</body>\n</html>\n";
}

}  // namespace grader
