#include "diagnose/indentation.hpp"

#include <algorithm>
#include <initializer_list>

#include "text/counts.hpp"

namespace toolchain {

namespace {

constexpr std::size_t pieceLength = 997;  // compile's reader takes a line in pieces of this many bytes

// What compile's lexer skips between tokens: control bytes, the blank and the bytes 128 to 254.
bool skipped(unsigned char c) { return c <= ' ' || (c >= 128 && c < 255); }

bool namechar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A piece of the source that holds a token, as the layout filter sees it.
struct Row {
  int piece = 0;
  int line = 0;             // of the text
  std::size_t offset = 0;   // where the piece begins in its line
  std::size_t column = 0;   // of its first token, in the piece, from 1: what the filter compares
  std::string_view indent;  // the bytes before that token
  std::string_view code;    // from the token on, without a comment and trailing blanks
  bool first = true;        // the first piece of its line
};

// The code of a piece from its first token: up to a // outside a string, blanks trimmed.
std::string_view codeof(std::string_view rest) {
  bool instring = false;
  std::size_t end = rest.size();
  for (std::size_t k = 0; k < rest.size(); ++k) {
    if (rest[k] == '"') instring = !instring;
    if (!instring && rest[k] == '/' && k + 1 < rest.size() && rest[k + 1] == '/') {
      end = k;
      break;
    }
  }
  while (end > 0 && skipped(static_cast<unsigned char>(rest[end - 1]))) --end;
  return rest.substr(0, end);
}

// The text's lines without their line ends.
std::vector<std::string_view> linesof(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The pieces that hold a token, in order.
std::vector<Row> rowsof(const std::vector<std::string_view>& lines, const std::vector<PieceStart>& pieces) {
  std::vector<Row> rows;
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const PieceStart& p = pieces[k];
    if (p.line < 1 || static_cast<std::size_t>(p.line) > lines.size()) continue;
    const std::string_view line = lines[static_cast<std::size_t>(p.line) - 1];
    const bool more = k + 1 < pieces.size() && pieces[k + 1].line == p.line;
    const std::size_t end = std::min(line.size(), more ? pieces[k + 1].offset : line.size());
    if (p.offset > end) continue;
    const std::string_view piece = line.substr(p.offset, end - p.offset);
    std::size_t c = 0;
    while (c < piece.size() && skipped(static_cast<unsigned char>(piece[c]))) ++c;
    if (c == piece.size() || piece.substr(c, 2) == "//") continue;
    rows.push_back(Row{static_cast<int>(k), p.line, p.offset, c + 1, piece.substr(0, c), codeof(piece.substr(c)),
                       p.offset == 0});
  }
  return rows;
}

// ---------------------------------------------------------------- what a line is

// The word the code starts with ("" for none).
std::string_view firstword(std::string_view code) {
  std::size_t end = 0;
  while (end < code.size() && namechar(code[end])) ++end;
  return code.substr(0, end);
}

std::string_view skipblanks(std::string_view s) {
  while (!s.empty() && skipped(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  return s;
}

// Whether s is "(" ... ")" with nothing after the parenthesis that closes the first; or,
// when open is set, "(" with a parenthesis that the line does not close (a header meant as
// one, whose mistake is the parenthesis).
bool parenthesised(std::string_view s, bool open = false) {
  s = skipblanks(s);
  if (s.empty() || s.front() != '(') return false;
  int depth = 0;
  bool instring = false;
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (s[k] == '"') instring = !instring;
    if (instring) continue;
    if (s[k] == '(') ++depth;
    if (s[k] == ')' && --depth == 0) return !open && skipblanks(s.substr(k + 1)).empty();
  }
  return open;
}

// The keyword of a line that opens a block of statements under it (if, while or else with
// nothing after its condition; with open, also one whose condition the line leaves open), or "".
std::string_view header(std::string_view code, bool open = false) {
  std::string_view word = firstword(code);
  if (word == "else") {
    const std::string_view rest = skipblanks(code.substr(4));
    if (rest.empty()) return word;
    code = rest;
    word = firstword(code);
  }
  if ((word == "if" || word == "while") &&
      (parenthesised(code.substr(word.size())) || (open && parenthesised(code.substr(word.size()), true)))) {
    return word;
  }
  return "";
}

// A function's or macro's header: a name and its parameters in parentheses, alone (or left
// open).
bool functionheader(std::string_view code) {
  if (firstword(code) == "def") code = skipblanks(code.substr(3));
  const std::string_view name = firstword(code);
  return !name.empty() && (parenthesised(code.substr(name.size())) || parenthesised(code.substr(name.size()), true));
}

// ---------------------------------------------------------------- words

bool hastab(std::string_view indent) { return indent.find('\t') != std::string_view::npos; }

// What an indentation is made of: "4 blanks", "a tab", "a tab and 2 blanks", "the first column".
std::string amount(std::string_view indent) {
  const auto tabs = std::count(indent.begin(), indent.end(), '\t');
  const auto blanks = std::count(indent.begin(), indent.end(), ' ');
  const auto others = static_cast<long long>(indent.size()) - tabs - blanks;
  std::vector<std::string> parts;
  const std::string tabpart = tabs == 1 ? "a tab" : counted(tabs, "tab", "tabs");
  const std::string blankpart = counted(blanks, "blank", "blanks");
  const bool tabfirst = !indent.empty() && indent.front() == '\t';
  if (tabs > 0 && tabfirst) parts.push_back(tabpart);
  if (blanks > 0) parts.push_back(blankpart);
  if (tabs > 0 && !tabfirst) parts.push_back(tabpart);
  if (others > 0) parts.push_back(counted(others, "other byte that compile skips", "other bytes that compile skips"));
  if (parts.empty()) return "the first column";
  std::string out = parts[0];
  for (std::size_t k = 1; k < parts.size(); ++k) out += (k + 1 == parts.size() ? " and " : ", ") + parts[k];
  return out;
}

std::string indented(std::string_view indent) {
  return indent.empty() ? "not indented" : "indented by " + amount(indent);
}

std::string line(const Row& r) { return "line " + std::to_string(r.line); }

// "by 4 blanks like line 4", or "not at all, like line 1"; what names the line goes before it.
std::string like(const Row& r, std::string_view what = "") {
  return (r.indent.empty() ? std::string("not at all, like ") : "by " + amount(r.indent) + " like ") +
         std::string(what) + line(r);
}

// One column deeper than a header, in the header's own manner: two blanks, or a tab.
std::string deeperthan(const Row& r) {
  if (hastab(r.indent)) return "by " + amount(std::string(r.indent) + "\t");
  return "by " + amount(std::string(r.indent) + "  ");
}

const char* blanksonly = "use blanks only: compile counts a tab as one column, as wide as a blank; ";

// The hint, with the word on tabs first when a line it speaks of holds one.
std::string fix(std::string hint, std::initializer_list<const Row*> rows) {
  for (const Row* r : rows) {
    if (r != nullptr && hastab(r->indent)) return blanksonly + hint;
  }
  return hint;
}

IndentFinding at(Indent kind, const Row& r, std::string message, std::string hint) {
  return IndentFinding{kind, Place{r.line, r.offset + r.column}, r.piece, std::move(message), std::move(hint)};
}

// What the body's line is: the body of a loop comes after it, of an if after the if.
std::string_view whatof(std::string_view keyword) {
  return keyword == "while" ? "loop" : keyword;
}

// ---------------------------------------------------------------- the layout

struct Level {
  std::size_t column;
  std::size_t row;  // the line that opened it
};

class Reader {
 public:
  explicit Reader(const std::vector<Row>& rows) : rows_(rows) {}

  std::vector<IndentFinding> read() {
    if (rows_.empty()) return out_;
    levels_.push_back(Level{rows_[0].column, 0});
    tabs(0);
    for (std::size_t i = 1; i < rows_.size(); ++i) next(i);
    const Row& last = rows_.back();
    if (!header(last.code).empty()) emptyblock(rows_.size() - 1, nullptr);
    return out_;
  }

 private:
  void next(std::size_t i) {
    const Row& r = rows_[i];
    const Row& prev = rows_[i - 1];
    const std::string_view opens = header(prev.code);
    const std::size_t top = levels_.back().column;
    const bool isbase = prev.column == levels_.front().column && levels_.size() == 1;
    const std::size_t before = out_.size();
    if (firstword(r.code) == "else") elseapart(i);
    const bool said = out_.size() != before;
    if (r.column > top) {
      if (header(prev.code, true).empty() && !(isbase && functionheader(prev.code)) && !said && r.first) {
        out_.push_back(at(Indent::deeper, r,
                          "this line is " + indented(r.indent) + ", deeper than " + line(prev) + " (" +
                              amount(prev.indent) + "), which opens no block",
                          fix("indent it " + like(prev) +
                                  ": only the lines under if, while, else and a function's header are indented deeper",
                              {&r, &prev})));
      }
      levels_.push_back(Level{r.column, i});
    } else if (r.column == top) {
      if (!opens.empty() && r.first) notindented(i, opens);
    } else {
      if (!opens.empty()) emptyblock(i - 1, &r);
      std::size_t above = levels_.back().row;
      while (levels_.size() > 1 && levels_.back().column > r.column) {
        above = levels_.back().row;
        levels_.pop_back();
      }
      if (levels_.back().column != r.column && !said && r.first) nomatch(r, rows_[above], rows_[levels_.back().row]);
    }
    if (r.first) tabs(i);
  }

  void nomatch(const Row& r, const Row& above, const Row& below) {
    out_.push_back(at(Indent::nomatch, r,
                      "this line is " + indented(r.indent) +
                          ", which matches no open block: the lines around it stand at " + amount(above.indent) +
                          " (" + line(above) + ") and " + amount(below.indent) + " (" + line(below) +
                          "), and compile reads it as a line of the block at " + amount(below.indent),
                      fix("indent it " + like(above) + " to stay in that block, or " + like(below) + " to end it",
                          {&r, &above, &below})));
  }

  // An else at another column than the if it belongs to: the lines deeper than it are the
  // if's block, and the first line not deeper must be its if. Else the if it was meant for is
  // the nearest before it in the function.
  void elseapart(std::size_t i) {
    const Row& r = rows_[i];
    const auto isif = [](const Row& q) {
      return firstword(q.code) == "if" || (firstword(q.code) == "else" && header(q.code) == "if");
    };
    std::size_t j = i;
    while (j > 0 && rows_[j - 1].column > r.column) --j;
    if (j > 0 && rows_[j - 1].column == r.column && isif(rows_[j - 1])) return;
    const Row* intended = nullptr;
    for (std::size_t k = i; k-- > 0 && intended == nullptr && rows_[k].column > levels_.front().column;) {
      if (isif(rows_[k])) intended = &rows_[k];
    }
    if (intended == nullptr || intended->column == r.column) return;
    out_.push_back(at(Indent::elseapart, r,
                      "else is " + indented(r.indent) + ", but its if on " + line(*intended) + " is " +
                          indented(intended->indent) + ": an else stands at the column of its if",
                      fix("indent else " + like(*intended, "its if on "), {&r, intended})));
  }

  // A header whose next line stands at its own column: the header's body is empty.
  void notindented(std::size_t i, std::string_view keyword) {
    const Row& r = rows_[i];
    const Row& h = rows_[i - 1];
    const std::string kw(keyword);
    out_.push_back(at(Indent::emptybody, r,
                      "this line is not indented deeper than the " + kw + " on " + line(h) + ", which is left with " +
                          "an empty body: the line comes after the " + std::string(whatof(keyword)),
                      fix("indent the " + kw + "'s body deeper than " + line(h) + ", " + deeperthan(h) +
                              (keyword == "while" ? "; a loop that only waits is written while (...) ;" : ""),
                          {&r, &h})));
  }

  // A header with nothing after it, or only shallower lines.
  void emptyblock(std::size_t i, const Row* next) {
    const Row& h = rows_[i];
    const std::string kw(header(h.code));
    out_.push_back(at(Indent::emptybody, h,
                      "the block of this " + kw + " is empty: " +
                          (next != nullptr ? "the next line, " + line(*next) + ", is not indented deeper"
                                           : std::string("no line follows it")),
                      fix("write the " + kw + "'s statements on the lines after it, indented " + deeperthan(h), {&h})));
  }

  // A tab in the line's indentation; tabs and blanks mixed in it or with the line above.
  void tabs(std::size_t i) {
    const Row& r = rows_[i];
    const Row* above = nullptr;
    for (std::size_t j = i; j-- > 0;) {
      if (rows_[j].first) {
        above = &rows_[j];
        break;
      }
    }
    const bool tab = hastab(r.indent);
    const bool blank = r.indent.find(' ') != std::string_view::npos;
    const bool abovetab = above != nullptr && hastab(above->indent);
    const bool aboveblank = above != nullptr && above->indent.find(' ') != std::string_view::npos;
    const char* hint = "use blanks only: an editor shows a tab wider than compile counts it";
    if (tab && blank) {
      out_.push_back(at(Indent::mixed, r,
                        "the indentation mixes tabs and blanks (" + amount(r.indent) +
                            "), and compile counts a tab as one column, as wide as a blank",
                        hint));
    } else if ((tab && aboveblank) || (blank && abovetab)) {
      out_.push_back(at(Indent::mixed, r,
                        "this line is " + indented(r.indent) + ", " + line(*above) + " above it by " +
                            amount(above->indent) + ": compile counts a tab as one column, as wide as a blank",
                        hint));
    } else if (tab) {
      out_.push_back(at(Indent::tab, r,
                        "the indentation holds a tab, which compile counts as one column, as wide as a blank", hint));
    }
  }

  const std::vector<Row>& rows_;
  std::vector<Level> levels_;
  std::vector<IndentFinding> out_;
};

// A line that compile reads in pieces with a token past the first: from there on it is a
// line of its own to compile.
void longlines(const std::vector<std::string_view>& lines, const std::vector<Row>& rows,
               std::vector<IndentFinding>& out) {
  int said = 0;
  for (const Row& r : rows) {
    if (r.first || r.line == said) continue;
    said = r.line;
    const std::size_t length = lines[static_cast<std::size_t>(r.line) - 1].size();
    IndentFinding f{Indent::longline, Place{r.line, r.offset + 1}, r.piece,
                    "this line is " + counted(static_cast<long long>(length), "character", "characters") +
                        " long, and compile reads a line in pieces of " + grouped(pieceLength) +
                        " characters: it reads the rest, from column " + grouped(static_cast<long long>(r.offset + 1)) +
                        ", as a line of its own",
                    "split the line: compute the parts of a long expression in statements of their own"};
    out.push_back(std::move(f));
  }
}

}  // namespace

std::vector<IndentFinding> indentation(std::string_view text, const std::vector<PieceStart>& pieces) {
  const std::vector<std::string_view> lines = linesof(text);
  const std::vector<Row> rows = rowsof(lines, pieces);
  std::vector<IndentFinding> out = Reader(rows).read();
  longlines(lines, rows, out);
  std::stable_sort(out.begin(), out.end(), [](const IndentFinding& a, const IndentFinding& b) {
    return a.place.line != b.place.line ? a.place.line < b.place.line : a.place.column < b.place.column;
  });
  return out;
}

}  // namespace toolchain
