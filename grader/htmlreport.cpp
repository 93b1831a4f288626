// The HTML report: one file with nothing outside it. The scores' histogram and each test's
// pass rate as inline SVG, then every submission's results with what its program printed.
// Everything a submission wrote is escaped, and the page's policy allows no script at all.
#include <sstream>

#include "escape.hpp"
#include "report.hpp"

namespace grader {

namespace {

constexpr const char* style = R"(
body { font: 15px/1.4 system-ui, sans-serif; margin: 2em auto; max-width: 70em; color: #1c2430; padding: 0 1em; }
h1 { font-size: 1.6em; } h2 { margin-top: 2em; border-bottom: 1px solid #d0d6de; }
table { border-collapse: collapse; margin: .5em 0; }
td, th { padding: .25em .7em; text-align: left; vertical-align: top; border-bottom: 1px solid #e5e8ec; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.pass { color: #176b2c; } .fail { color: #a3201b; }
tr.test.fail td.mark::before { content: "\2717 "; } tr.test.pass td.mark::before { content: "\2713 "; }
pre { background: #f4f6f8; padding: .5em; margin: .3em 0; max-height: 20em; overflow: auto; white-space: pre-wrap; }
svg text { font: 12px system-ui, sans-serif; fill: #1c2430; }
rect.bar { fill: #3a6ea5; } rect.rate { fill: #4f9a5f; } rect.track { fill: #e5e8ec; }
section.submission { margin: 1.5em 0; }
.visibility { font-size: .8em; color: #5b6572; border: 1px solid #c4cad2; border-radius: .3em; padding: 0 .3em; margin-left: .4em; }
)";

std::string num(Points v) { return pointstext(v); }

// The mark of a test that students do not see as others: its visibility, unless visible.
std::string visibilitymark(const Test& t) {
  if (t.visibility == Visibility::visible) return "";
  const std::string name = visibilityname(t.visibility);
  return " <span class=\"visibility " + name + "\">" + (t.visibility == Visibility::hidden ? "hidden" : name) +
         "</span>";
}

// The histogram of scores: a bar per range, its height the count.
void histogram(std::ostream& out, const Report& r) {
  const auto bars = r.histogram();
  std::size_t most = 1;
  for (const auto& b : bars) most = std::max(most, b.count);
  const int width = 44;
  const int height = 160;
  const int top = 24;  // room above the highest bar for its count
  const int svgwidth = static_cast<int>(bars.size()) * width + 40;
  const int svgheight = top + height + 52;
  out << "<svg id=\"histogram\" role=\"img\" aria-label=\"histogram of scores\" width=\"" << svgwidth << "\" height=\""
      << svgheight << "\" viewBox=\"0 0 " << svgwidth << ' ' << svgheight << "\">\n";
  for (std::size_t k = 0; k < bars.size(); ++k) {
    const int h = static_cast<int>(static_cast<double>(bars[k].count) / static_cast<double>(most) * height);
    const int x = 30 + static_cast<int>(k) * width;
    out << "  <rect class=\"bar\" data-label=\"" << xmltext(bars[k].label) << "\" data-count=\"" << bars[k].count
        << "\" x=\"" << x << "\" y=\"" << top + height - h << "\" width=\"" << width - 6 << "\" height=\"" << h
        << "\"><title>" << bars[k].count << " with " << xmltext(bars[k].label) << "</title></rect>\n";
    out << "  <text x=\"" << x + (width - 6) / 2 << "\" y=\"" << top + height + 18 << "\" text-anchor=\"middle\">"
        << xmltext(bars[k].label) << "</text>\n";
    out << "  <text x=\"" << x + (width - 6) / 2 << "\" y=\"" << top + height - h - 6 << "\" text-anchor=\"middle\">"
        << bars[k].count << "</text>\n";
  }
  out << "  <text x=\"30\" y=\"" << top + height + 40 << "\">points</text>\n</svg>\n";
}

// Each test's pass rate: a bar of the share of submissions that passed it.
void passrates(std::ostream& out, const Report& r) {
  const int barwidth = 300;
  const int row = 26;
  const auto& tests = r.assignment.tests;
  const int svgheight = static_cast<int>(tests.size()) * row + 10;
  out << "<svg id=\"passrates\" role=\"img\" aria-label=\"pass rate of each test\" width=\"720\" height=\"" << svgheight
      << "\" viewBox=\"0 0 720 " << svgheight << "\">\n";
  const std::size_t n = r.submissions.size();
  for (std::size_t k = 0; k < tests.size(); ++k) {
    const std::size_t passed = r.passes(k);
    const double share = n > 0 ? static_cast<double>(passed) / static_cast<double>(n) : 0;
    const int y = 5 + static_cast<int>(k) * row;
    out << "  <text x=\"0\" y=\"" << y + 15 << "\">" << xmltext(tests[k].name)
        << (tests[k].visibility == Visibility::hidden ? " (hidden)" : "") << "</text>\n"
        << "  <rect class=\"track\" x=\"300\" y=\"" << y << "\" width=\"" << barwidth << "\" height=\"18\"/>\n"
        << "  <rect class=\"rate\" data-test=\"" << xmltext(tests[k].name) << "\" data-passed=\"" << passed
        << "\" data-of=\"" << n << "\" x=\"300\" y=\"" << y << "\" width=\"" << static_cast<int>(share * barwidth)
        << "\" height=\"18\"/>\n"
        << "  <text x=\"" << 310 + barwidth << "\" y=\"" << y + 15 << "\">" << passed << " of " << n << "</text>\n";
  }
  out << "</svg>\n";
}

// The gradebook: a row per submission with its score and a mark per test.
void gradebook(std::ostream& out, const Report& r) {
  out << "<table id=\"gradebook\">\n<tr><th>submission</th><th class=\"num\">score</th>";
  for (const Test& t : r.assignment.tests) {
    out << "<th data-visibility=\"" << visibilityname(t.visibility) << "\">" << xmltext(t.name) << visibilitymark(t)
        << "</th>";
  }
  out << "</tr>\n";
  for (std::size_t i = 0; i < r.submissions.size(); ++i) {
    const SubmissionResult& s = r.submissions[i];
    out << "<tr class=\"submission\" data-score=\"" << num(s.score) << "\"><td><a href=\"#s" << i + 1 << "\">"
        << xmlbytes(s.path) << "</a></td><td class=\"num score\">" << num(s.score) << " / "
        << num(r.assignment.maxscore()) << "</td>";
    for (const TestResult& t : s.tests) {
      out << "<td class=\"num " << (t.passed ? "pass" : "fail") << "\">" << num(t.score) << "</td>";
    }
    out << "</tr>\n";
  }
  out << "</table>\n";
}

// One submission: each test, why it failed, how the run ended and what the program printed.
void submission(std::ostream& out, const Report& r, std::size_t i) {
  const SubmissionResult& s = r.submissions[i];
  out << "<section class=\"submission\" id=\"s" << i + 1 << "\" data-score=\"" << num(s.score) << "\">\n<h3>"
      << xmlbytes(s.path) << ": <span class=\"score\">" << num(s.score) << " / " << num(r.assignment.maxscore())
      << "</span></h3>\n";
  if (!s.error.empty()) out << "<p class=\"error fail\">" << xmlbytes(s.error) << "</p>\n";
  out << "<table class=\"tests\">\n";
  for (std::size_t k = 0; k < s.tests.size(); ++k) {
    const TestResult& t = s.tests[k];
    const Test& test = r.assignment.tests[k];
    out << "<tr class=\"test " << (t.passed ? "pass" : "fail") << "\" data-test=\"" << xmltext(test.name)
        << "\" data-visibility=\"" << visibilityname(test.visibility) << "\">"
        << "<td class=\"mark\">" << xmltext(test.name) << visibilitymark(test) << "</td><td class=\"num points\">"
        << num(t.score) << " / " << num(test.points) << "</td><td>";
    if (!t.message.empty()) out << "<pre class=\"message\">" << xmlbytes(t.message) << "</pre>";
    if (!t.ending.empty()) {
      out << "<div class=\"ending\">" << xmlbytes(t.ending) << "; instructions: core 0 " << t.instructions[0]
          << ", core 1 " << t.instructions[1] << "</div>";
    }
    if (!t.warnings.empty()) {
      out << "<div class=\"warnings\">" << t.warnings.size() << " warning(s) of the checks";
      if (t.score < test.points && t.passed) out << ", " << num(test.points - t.score) << " points less";
      out << "<pre>";
      for (const std::string& w : t.warnings) out << xmlbytes(w) << "\n";
      out << "</pre></div>";
    }
    if (!t.findings.empty()) {
      out << "<div class=\"findings\">" << t.findings.size() << " finding(s) of the run-time checks, which cost nothing<pre>";
      for (const std::string& f : t.findings) out << xmlbytes(f) << "\n";
      out << "</pre></div>";
    }
    if (!t.output.empty()) {
      out << "<details><summary>output</summary><pre class=\"output\">" << xmlbytes(t.output)
          << (t.truncated ? "\n(cut at 1 MB)" : "") << "</pre></details>";
    }
    out << "</td></tr>\n";
  }
  out << "</table>\n</section>\n";
}

}  // namespace

std::string htmltext(const Report& r) {
  std::ostringstream out;
  const std::string title = "Grades: " + xmltext(r.assignment.file);
  Points sum = 0;
  for (const SubmissionResult& s : r.submissions) sum += s.score;
  const auto n = static_cast<Points>(r.submissions.size());
  const Points mean = n == 0 ? 0 : (sum + n / 2) / n;
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      << "<title>" << title << "</title>\n<style>" << style << "</style>\n</head>\n<body>\n<h1>" << title << "</h1>\n"
      << "<p id=\"overview\">" << r.submissions.size() << " submissions, " << r.assignment.tests.size()
      << " tests, mean score <span id=\"mean\">" << num(mean) << "</span> of "
      << num(r.assignment.maxscore()) << ".</p>\n<h2>Scores</h2>\n";
  histogram(out, r);
  out << "<h2>Tests passed</h2>\n";
  passrates(out, r);
  out << "<h2>Gradebook</h2>\n";
  gradebook(out, r);
  out << "<h2>Submissions</h2>\n";
  for (std::size_t i = 0; i < r.submissions.size(); ++i) submission(out, r, i);
  out << "</body>\n</html>\n";
  return out.str();
}

}  // namespace grader
