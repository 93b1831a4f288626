#include "record.hpp"

#include "output.hpp"

namespace compiler {

bool recording = false;
Record record;

void notestatement(int tree, Place place) {
  if (tree <= 0) return;  // an empty statement has no tree
  const auto slot = static_cast<std::size_t>(tree) / 2;
  if (record.statements.size() <= slot) record.statements.resize(slot + 1);
  record.statements[slot] = place;
}

Place placeof(int tree) {
  const auto slot = static_cast<std::size_t>(tree) / 2;
  return tree > 0 && slot < record.statements.size() ? record.statements[slot] : Place{};
}

void setorigin(const LineOrigin& origin) {
  record.current = origin;
  (outputheld() ? record.held : record.changes).push_back(OriginChange{outputoffset(), origin});
}

void flushheld(long offset) {
  // A change at 30 in held text that goes out at 200 lands at 230.
  for (OriginChange c : record.held) {
    c.offset += offset;
    record.changes.push_back(c);
  }
  record.held.clear();
}

std::vector<LineOrigin> lineorigins(std::string_view output) {
  std::vector<LineOrigin> lines;
  std::size_t next = 0;  // the first change not yet in force
  LineOrigin origin;
  for (std::size_t start = 0; start < output.size();) {
    // A line comes from the origin in force where it begins.
    while (next < record.changes.size() && record.changes[next].offset <= static_cast<long>(start)) {
      // Of several changes up to start the last wins; one inside a line waits for the next line.
      origin = record.changes[next++].origin;
    }
    lines.push_back(origin);
    const std::size_t end = output.find('\n', start);
    // Text after the last line feed counts as a line too.
    start = end == std::string_view::npos ? output.size() : end + 1;
  }
  return lines;
}

void notepiece(std::size_t length, bool lineend) {
  if (record.driver) return;
  record.pieces.push_back(record.nextpiece);
  record.nextpiece = lineend ? PieceStart{record.nextpiece.line + 1, 0}
                             : PieceStart{record.nextpiece.line, record.nextpiece.offset + length};
}

void notetoken(int code, int piece, std::size_t column, std::string_view text) {
  if (!record.driver) record.tokens.push_back(RawToken{code, piece, column, std::string(text)});
}

void resetrecord() { record = Record{}; }

}  // namespace compiler
