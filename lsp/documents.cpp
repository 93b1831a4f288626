#include "documents.hpp"

#include <cctype>

namespace lsp {

namespace {

// The value of a hex digit, or -1.
int hexvalue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const int l = std::tolower(static_cast<unsigned char>(c));
  return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// The kind of a document: by its name, else by the language the editor says it is in.
std::optional<toolchain::Kind> kindfor(const std::string& path, const std::string& language) {
  if (const std::optional<toolchain::Kind> k = toolchain::kindof(path)) return k;
  if (language == "vorn") return toolchain::Kind::source;
  if (language == "vorn-asm") return toolchain::Kind::assembly;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> uripath(const std::string& uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
  std::string path;
  for (std::size_t k = scheme.size(); k < uri.size(); ++k) {
    if (uri[k] == '%' && k + 2 < uri.size() && hexvalue(uri[k + 1]) >= 0 && hexvalue(uri[k + 2]) >= 0) {
      path += static_cast<char>(hexvalue(uri[k + 1]) * 16 + hexvalue(uri[k + 2]));
      k += 2;
    } else {
      path += uri[k];
    }
  }
  return path;
}

std::string pathuri(const std::string& path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += digits[b >> 4];
      uri += digits[b & 15];
    }
  }
  return uri;
}

const Analysis& Document::analysis() const {
  if (!analysis_) analysis_ = std::make_shared<const Analysis>(analyse(path, kind, text));
  return *analysis_;
}

Document* Documents::open(const std::string& uri, const std::string& language, long version, std::string text) {
  const std::string path = uripath(uri).value_or(uri);
  const std::optional<toolchain::Kind> kind = kindfor(path, language);
  if (!kind || *kind == toolchain::Kind::object) return nullptr;
  Document& d = open_[uri];
  d.uri = uri;
  d.path = path;
  d.kind = *kind;
  d.text = std::move(text);
  d.version = version;
  d.lines = LineTable(d.text);
  d.analysis_.reset();
  return &d;
}

Document* Documents::change(const std::string& uri, long version, const json& changes, Encoding e) {
  Document* d = find(uri);
  if (d == nullptr || !changes.is_array()) return d;
  for (const json& c : changes) {
    if (!c.is_object() || !c.contains("text") || !c["text"].is_string()) continue;
    const std::string& text = c["text"].get_ref<const std::string&>();
    if (!c.contains("range")) {
      d->text = text;
    } else {
      const json& r = c["range"];
      const std::size_t from = offsetat(d->text, d->lines, r.value("start", json::object()), e);
      const std::size_t to = std::max(from, offsetat(d->text, d->lines, r.value("end", json::object()), e));
      d->text.replace(from, to - from, text);
    }
    d->lines = LineTable(d->text);
  }
  d->version = version;
  d->analysis_.reset();
  return d;
}

void Documents::close(const std::string& uri) { open_.erase(uri); }

Document* Documents::find(const std::string& uri) {
  const auto it = open_.find(uri);
  return it == open_.end() ? nullptr : &it->second;
}

}  // namespace lsp
