// The commands of `vorn debug`, in the words of the debugger people know: each line read is
// one command carried out on the debugger engine, answered on the console in fixed forms that
// scripts can read (or, with --json, one JSON object per answer). The terminal's line editing
// and the reading of lines are debugcommand.cpp's; this file is the language.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "debug/engine.hpp"

namespace vorn {

class DebugConsole {
 public:
  // The engine must have started its run. Answers go to out; json makes each a JSON object.
  DebugConsole(toolchain::Debugger& d, std::FILE* out, bool json);

  // Tells where the run stands, as a stop.
  void begin();
  // Carries out one line; false once the line was quit.
  bool command(const std::string& line);
  // The status the session ends with: the run's (as vorn run's) once it has ended, 0 before.
  int status() const;

 private:
  using Words = std::vector<std::string>;
  void dispatch(const Words& w);
  void stop(const toolchain::Stop& s);
  void stopline(int core);
  void output();
  void ending();
  void error(const std::string& text);
  void info(const std::string& text);
  void value(const std::string& name, const std::string& shown);

  // Commands.
  void breakcmd(const Words& w);
  void deletecmd(const Words& w);
  void infocmd(const Words& w);
  void watchcmd(const Words& w);
  void printcmd(const Words& w);
  void whocmd(const Words& w);
  void backtrace();
  void list();
  void regs();
  void mem(const Words& w);
  void corecmd(const Words& w);
  void explaincmd();
  void help();

  toolchain::Debugger& d_;
  std::FILE* out_;
  bool json_;
  int core_ = 0;             // the core that step, next and finish follow
  std::size_t printed_ = 0;  // bytes of the program's output shown so far
  std::size_t noted_ = 0;    // and of vornsim's lines
  std::string fresh_, freshnotes_;  // what the last answer's commands printed
  std::string reason_;              // why the run stopped, as JSON names it
  bool ended_ = false;       // the end of the run was told
  std::string last_;         // the last command, which an empty line repeats
};

}  // namespace vorn
