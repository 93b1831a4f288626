// The debug adapter: the debugger engine behind the Debug Adapter Protocol. A launch builds
// the program (a source, an assembly text or an object file) and starts it under the limit and
// schedule its configuration gives; breakpoints stand on lines of the program's own text, on
// lines of its code text (the assembly a source became, an object file's disassembly, given
// to the client as a source of its own), on functions and on addresses; the threads are the
// cores that have started; each stop shows the frame chain with each frame's locals, the
// globals and the registers. Forward and back: steps in, over and out, continue and pause, a
// step back and a reverse continue. What the program prints comes as output events, its end
// as the exited event with vorn run's status for the outcome. Requests arrive through
// handle(); a continue runs in slices between which the caller lets a pause in.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debug/engine.hpp"
#include "framing.hpp"

namespace dap {

using json = nlohmann::json;

class Adapter {
 public:
  using Sink = std::function<void(const json&)>;
  explicit Adapter(Sink sink);

  // Handles one message's body (a request; anything else is passed over).
  void receive(const std::string& body);
  void handle(const json& message);
  // Whether a continue is under way, and its next slice of instructions.
  bool running() const { return running_; }
  void slice();
  // The client has disconnected: the adapter takes no more requests.
  bool done() const { return done_; }

  // Instructions a continue runs between two looks at the input.
  static constexpr long sliceBudget = 20000;

 private:
  // What the client asked for, by the adapter's own breakpoint ids.
  struct Asked {
    int id = 0;
    toolchain::BreakKind kind = toolchain::BreakKind::line;
    std::int32_t value = 0;
    std::string function;
    std::string source;  // a line's source: its path, or "" for the code text
    int engine = 0;      // the engine's id, once applied
  };
  // ---- adapter.cpp: the session's life and the messages
  void request(const json& r);
  void respond(const json& r, json body = json::object());
  void refuse(const json& r, const std::string& message);
  void event(const std::string& name, json body = json::object());
  void initialize(const json& r);
  void launch(const json& r);
  void configurationdone(const json& r);
  void begin();
  // The program's new output as output events; the run's end as exited and terminated events.
  void flush();
  void ending();

  // ---- breakpoints.cpp
  void setbreakpoints(const json& r);
  void setfunctionbreakpoints(const json& r);
  void setinstructionbreakpoints(const json& r);
  // The engine's breakpoints made again from what the client asked for.
  void applybreaks();
  json breakpointjson(int id) const;
  // Adds the breakpoints of one group (one source's lines, the functions, the addresses), whose
  // old ones the caller took away, and answers with them.
  void replacebreaks(const json& r, const std::vector<Asked>& group);

  // ---- execution.cpp
  void resume(const json& r);
  void step(const json& r, const std::string& how);
  void pause(const json& r);
  // Tells the client where a call of the engine came back.
  void stopped(const toolchain::Stop& s, const std::string& reason);
  int coreof(const json& args) const;

  // ---- stopped.cpp
  void threads(const json& r);
  void stacktrace(const json& r);
  void scopes(const json& r);
  void variables(const json& r);
  void evaluate(const json& r);
  void readmemory(const json& r);
  void source(const json& r);
  json sourcefor(int line, std::int32_t pc, int& shown) const;

  Sink sink_;
  long seq_ = 1;
  std::unique_ptr<toolchain::Debugger> d_;
  toolchain::RunOptions options_;
  bool stoponentry_ = false;
  bool launched_ = false;
  bool configured_ = false;
  bool started_ = false;  // the run was let go after launch and configurationDone
  bool running_ = false;
  bool ended_ = false;  // the exited event was sent
  bool done_ = false;
  bool secondcore_ = false;  // the client was told of core 1's thread
  std::size_t printed_ = 0;
  int core_ = 0;  // the core the last stop was on

  std::vector<Asked> asked_;
  int nextid_ = 1;
};

// Serves the protocol on a file descriptor and a stream until the client disconnects or the
// input ends; gives the process's exit status.
int serve(int in, std::FILE* out);

}  // namespace dap
