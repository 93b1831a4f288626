/*
 * Turns a path into a built program or one line saying why there is none. The extension is checked
 * before the disk is touched, then the file is read whole and handed to build. A build that stops
 * at a stage still counts as opened: the error stays empty, and reportfailedbuild prints that
 * stage's messages and picks the exit status.
 */
#include "programfile.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "joined.hpp"

namespace toolchain {

namespace {

// The system's words for an error, as they read inside a sentence.
std::string reason(int error) {
  std::string text = std::strerror(error);
  // The cast matters because tolower is undefined for negative values other than EOF, which a
  // plain char can hold.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// The whole file, or the reason it cannot be read.
std::optional<std::string> readwhole(const std::string& path, std::string& why) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    why = reason(errno);
    return std::nullopt;
  }
  // On Linux fopen can open a folder for reading and only the read fails, so folders are told
  // apart here, with clearer words.
  if (S_ISDIR(st.st_mode)) {
    why = "it is a folder";
    return std::nullopt;
  }
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) {
    why = reason(errno);
    return std::nullopt;
  }
  std::string text;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) text.append(buf, n);
  // fread gives 0 both at the end of the file and on an error; only ferror tells a complete text
  // from one cut short.
  if (std::ferror(f.get()) != 0) {
    why = reason(errno);
    return std::nullopt;
  }
  return text;
}

// The last line of a text without its line end: compile's message follows what it wrote.
std::string lastline(std::string_view text) {
  // One line end is dropped first, or the search would find it and give an empty line: "a\nb\n"
  // gives "b". A text without a line feed comes back whole.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t feed = text.rfind('\n');
  return std::string(feed == std::string_view::npos ? text : text.substr(feed + 1));
}

}  // namespace

OpenedProgram openprogram(std::string_view path) {
  OpenedProgram opened;
  const std::string name(path);
  const std::optional<Kind> kind = kindof(path);
  if (!kind) {
    opened.error = joined("vorn: ", name, ": a program is a source (.vn), an assembly text (.s) or an object file (.obj)");
    return opened;
  }
  std::string why;
  const std::optional<std::string> text = readwhole(name, why);
  if (!text) {
    opened.error = joined("vorn: cannot read ", name, ": ", why);
    return opened;
  }
  opened.program = build(path, *kind, *text);
  return opened;
}

// Expects a build that failed: whatever is not a compile failure is reported as vornax's, with
// status 2.
int reportfailedbuild(const Program& p, std::FILE* err) {
  if (p.failed == Stage::compile) {
    std::fprintf(err, "%s\n", lastline(p.compiled.text).c_str());
    return 1;
  }
  std::fputs(p.assembled.messages.c_str(), err);
  if (!p.assembled.messages.empty() && p.assembled.messages.back() != '\n') std::fputc('\n', err);
  return 2;
}

std::string refusal(std::string_view path, std::string_view message) {
  // Only this exact text gets the first explanation; every other message gets the second.
  const std::string why = message == "not vorn object"
                              ? "an object file begins with the number 586417; this may be an assembly text or "
                                "an empty file"
                              : "the file ends before the numbers its headers announce, holds something that is "
                                "not a number, or has a section that does not fit in memory";
  return joined("vorn: vornsim refuses ", path, ": ", message, " (", why, ")");
}

}  // namespace toolchain
