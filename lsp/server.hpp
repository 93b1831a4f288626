// The language server: the protocol's life cycle (initialize, shutdown, exit), the documents
// the editor opens, changes and closes, the diagnostics of each published a moment after its
// last change (so that typing does not build the program at every key), and each request
// handed to the file of its group. It reads messages and writes its answers through the
// sink it is given, so that a test or a fuzz target drives it without a process.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "documents.hpp"
#include "framing.hpp"
#include "positions.hpp"

namespace lsp {

using Clock = std::chrono::steady_clock;

struct ServerOptions {
  std::chrono::milliseconds debounce{200};  // from a document's last change to its diagnostics
};

class Server {
 public:
  using Sink = std::function<void(const json&)>;
  Server(Sink sink, ServerOptions options = {});

  // Handles one message's body (what cannot be read as JSON is answered as a parse error).
  void receive(const std::string& body, Clock::time_point now = Clock::now());
  void handle(const json& message, Clock::time_point now = Clock::now());
  // The diagnostics whose time has come; the next time one is due, if any.
  void tick(Clock::time_point now = Clock::now());
  std::optional<Clock::time_point> due() const;

  bool exited() const { return exited_; }
  // The process's exit status after exit: 0 when shutdown came before it, 1 otherwise.
  int status() const { return shutdown_ ? 0 : 1; }
  Encoding encoding() const { return encoding_; }

 private:
  void request(const json& id, const std::string& method, const json& params);
  void notification(const std::string& method, const json& params, Clock::time_point now);
  json initialize(const json& params);
  void publish(const Document& d);
  void respond(const json& id, json result);
  void fail(const json& id, int code, const std::string& message);

  Sink sink_;
  ServerOptions options_;
  Documents documents_;
  Encoding encoding_ = Encoding::utf16;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  std::map<std::string, Clock::time_point> pending_;  // documents whose diagnostics are due
};

// Serves the protocol on a file descriptor and a stream until exit or the end of the input;
// gives the process's exit status.
int serve(int in, std::FILE* out, ServerOptions options = {});

}  // namespace lsp
