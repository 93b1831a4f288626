#include "server.hpp"

#include "requests.hpp"
#include "text/joined.hpp"

namespace lsp {

namespace {

// The protocol's error codes.
constexpr int parseError = -32700;
constexpr int invalidRequest = -32600;
constexpr int methodNotFound = -32601;
constexpr int invalidParams = -32602;
constexpr int serverNotInitialized = -32002;

// A string field of an object, or "".
std::string text(const json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return "";
  return j[key].get<std::string>();
}

// The document a request names by its textDocument's uri.
std::string uriof(const json& params) { return text(params.value("textDocument", json::object()), "uri"); }

}  // namespace

json capabilities(Encoding e) {
  return json{
      {"positionEncoding", encodingname(e)},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"documentSymbolProvider", true},
      {"completionProvider", {{"triggerCharacters", json::array()}}},
      {"signatureHelpProvider", {{"triggerCharacters", {"(", ","}}}},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
      {"semanticTokensProvider", {{"legend", semanticlegend()}, {"full", true}}},
  };
}

Server::Server(Sink sink, ServerOptions options) : sink_(std::move(sink)), options_(options) {}

void Server::respond(const json& id, json result) {
  sink_(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::fail(const json& id, int code, const std::string& message) {
  sink_(json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::receive(const std::string& body, Clock::time_point now) {
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) return fail(nullptr, parseError, "the message is no JSON");
  handle(message, now);
}

void Server::handle(const json& message, Clock::time_point now) {
  if (exited_) return;
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // An answer to a request of ours (the server makes none) or no message of the protocol.
    if (message.is_object() && message.contains("id") && !message.contains("result") && !message.contains("error")) {
      fail(message["id"], invalidRequest, "a request needs a method");
    }
    return;
  }
  const std::string method = message["method"].get<std::string>();
  const json params = message.value("params", json::object());
  const bool isrequest = message.contains("id") && (message["id"].is_number_integer() || message["id"].is_string());
  try {
    if (isrequest) {
      request(message["id"], method, params);
    } else {
      notification(method, params, now);
    }
  } catch (const json::exception& e) {
    // Parameters of the wrong shape: the request is refused, the server goes on.
    if (isrequest) fail(message["id"], invalidParams, e.what());
  }
}

json Server::initialize(const json& params) {
  const json general = params.value("capabilities", json::object()).value("general", json::object());
  const json offered = general.value("positionEncodings", json::array());
  encoding_ = Encoding::utf16;
  for (const json& o : offered) {
    if (o == "utf-8") encoding_ = Encoding::utf8;
  }
  initialized_ = true;
  return json{{"capabilities", capabilities(encoding_)}, {"serverInfo", {{"name", "vorn lsp"}, {"version", "1.0"}}}};
}

void Server::request(const json& id, const std::string& method, const json& params) {
  if (method == "initialize") return respond(id, initialize(params));
  if (!initialized_) return fail(id, serverNotInitialized, "initialize comes first");
  if (shutdown_) return fail(id, invalidRequest, "the server is shutting down");
  if (method == "shutdown") {
    shutdown_ = true;
    return respond(id, nullptr);
  }
  Document* d = documents_.find(uriof(params));
  using Answer = json (*)(const Document&, const json&, Encoding);
  struct Route {
    const char* method;
    Answer answer;
  };
  static constexpr Route routes[] = {
      {"textDocument/hover", hover},
      {"textDocument/definition", definition},
      {"textDocument/references", references},
      {"textDocument/prepareRename", preparerename},
      {"textDocument/completion", completion},
      {"textDocument/signatureHelp", signaturehelp},
      {"textDocument/codeAction", codeactions},
  };
  for (const Route& r : routes) {
    if (method != r.method) continue;
    if (d == nullptr) return respond(id, nullptr);
    return respond(id, r.answer(*d, params, encoding_));
  }
  if (method == "textDocument/rename") {
    if (d == nullptr) return respond(id, nullptr);
    json edit = rename(*d, params, encoding_);
    if (edit.is_string()) return fail(id, invalidParams, edit.get<std::string>());
    return respond(id, std::move(edit));
  }
  if (method == "textDocument/documentSymbol") return respond(id, d ? documentsymbols(*d, encoding_) : json(nullptr));
  if (method == "textDocument/semanticTokens/full") {
    return respond(id, d ? semantictokens(*d, encoding_) : json(nullptr));
  }
  fail(id, methodNotFound, toolchain::joined("no method ", method));
}

void Server::notification(const std::string& method, const json& params, Clock::time_point now) {
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") {
    const json doc = params.value("textDocument", json::object());
    const long version = doc.value("version", 0L);
    if (Document* d = documents_.open(text(doc, "uri"), text(doc, "languageId"), version, text(doc, "text"))) {
      pending_.erase(d->uri);
      publish(*d);
    }
  } else if (method == "textDocument/didChange") {
    const long version = params.value("textDocument", json::object()).value("version", 0L);
    if (Document* d = documents_.change(uriof(params), version, params.value("contentChanges", json::array()), encoding_)) {
      pending_[d->uri] = now + options_.debounce;
    }
  } else if (method == "textDocument/didClose") {
    const std::string uri = uriof(params);
    if (documents_.find(uri) != nullptr) {
      documents_.close(uri);
      pending_.erase(uri);
      sink_(json{{"jsonrpc", "2.0"},
                 {"method", "textDocument/publishDiagnostics"},
                 {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
    }
  }
}

void Server::publish(const Document& d) {
  sink_(json{{"jsonrpc", "2.0"},
             {"method", "textDocument/publishDiagnostics"},
             {"params", {{"uri", d.uri}, {"version", d.version}, {"diagnostics", diagnostics(d, encoding_)}}}});
}

void Server::tick(Clock::time_point now) {
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second > now) {
      ++it;
      continue;
    }
    if (const Document* d = documents_.find(it->first)) publish(*d);
    it = pending_.erase(it);
  }
}

std::optional<Clock::time_point> Server::due() const {
  std::optional<Clock::time_point> first;
  for (const auto& [uri, when] : pending_) {
    if (!first || when < *first) first = when;
  }
  return first;
}

int serve(int in, std::FILE* out, ServerOptions options) {
  bool writable = true;
  Server server([&](const json& m) { writable = writable && writemessage(out, m); }, options);
  FrameReader reader(in);
  std::string body;
  while (!server.exited() && writable) {
    server.tick();
    const FrameReader::Got got = reader.next(body, server.due());
    if (got == FrameReader::Got::timeout) continue;
    if (got != FrameReader::Got::message) return 1;  // the input ended, or a header cannot be read
    server.receive(body);
  }
  return writable ? server.status() : 1;
}

}  // namespace lsp
