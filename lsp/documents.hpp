// The documents the editor has open: each one's text as the editor holds it (the server reads
// no file the editor has open), its version, its kind (told by its name, or by the language
// the editor gives an unnamed one), and its analysis, made when first asked for after a change.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "analysis.hpp"
#include "build/program.hpp"
#include "framing.hpp"
#include "positions.hpp"

namespace lsp {

struct Document {
  std::string uri;
  std::string path;  // the file's path for a file: URI, else the URI
  toolchain::Kind kind = toolchain::Kind::source;
  std::string text;
  long version = 0;
  LineTable lines{""};

  // The analysis of the text as it stands.
  const Analysis& analysis() const;

 private:
  mutable std::shared_ptr<const Analysis> analysis_;
  friend class Documents;
};

// The path a file: URI names (its escapes decoded); nothing for another scheme.
std::optional<std::string> uripath(const std::string& uri);
// The file: URI of a path.
std::string pathuri(const std::string& path);

class Documents {
 public:
  // Opens a document; nothing when its kind is none the toolchain builds.
  Document* open(const std::string& uri, const std::string& language, long version, std::string text);
  // Applies a didChange's content changes, whole texts or ranges, in their order.
  Document* change(const std::string& uri, long version, const json& changes, Encoding e);
  void close(const std::string& uri);
  Document* find(const std::string& uri);

 private:
  std::map<std::string, Document> open_;
};

}  // namespace lsp
