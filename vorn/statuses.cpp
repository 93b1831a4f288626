#include "statuses.hpp"

#include <string>

namespace vorn {

namespace {

struct StatusMeaning {
  std::string_view command;
  Status status;
  std::string_view meaning;  // "": the meaning run gives it
};

// clang-format off
constexpr StatusMeaning meanings[] = {
  // command         status          meaning
  {"run",            statusOk,       "every core that ran stopped"},
  {"run",            statusCompile,  "a compile error, an error of the checks, or a warning under --werror"},
  {"run",            statusAssemble, "an assembly error"},
  {"run",            statusRuntime,  "a run-time error"},
  {"run",            statusLimit,    "the instruction limit was reached"},
  {"run",            statusUsage,    "a bad command line, or a file that is missing, unreadable or refused"},
  {"check",          statusOk,       "no errors (warnings only)"},
  {"check",          statusCompile,  ""},
  {"check",          statusUsage,    ""},
  {"trace",          statusOk,       ""},
  {"trace",          statusCompile,  ""},
  {"trace",          statusAssemble, ""},
  {"trace",          statusRuntime,  ""},
  {"trace",          statusLimit,    ""},
  {"trace",          statusUsage,    ""},
  {"dis",            statusOk,       "the file was shown"},
  {"dis",            statusCompile,  "a compile error or an error of the checks"},
  {"dis",            statusAssemble, ""},
  {"dis",            statusUsage,    ""},
  {"race",           statusOk,       "every seed ran, whatever the runs gave"},
  {"race",           statusCompile,  "a compile error or an error of the checks"},
  {"race",           statusAssemble, ""},
  {"race",           statusUsage,    "a bad command line, a file that is missing or refused, or a worker that failed"},
  {"race --all",     statusOk,       "every schedule was explored"},
  {"race --all",     statusCompile,  "a compile error or an error of the checks"},
  {"race --all",     statusAssemble, ""},
  {"race --all",     statusLimit,    "a bound (--max-states, --max-memory, --max-seconds) ended the exploration"},
  {"race --all",     statusUsage,    "a bad command line, or a file that is missing or refused"},
  {"debug",          statusOk,       "every core that ran stopped, or quit before the run ended"},
  {"debug",          statusCompile,  ""},
  {"debug",          statusAssemble, ""},
  {"debug",          statusRuntime,  "the run ended at a run-time error"},
  {"debug",          statusLimit,    "the run ended at the instruction limit"},
  {"debug",          statusUsage,    ""},
  {"lsp",            statusOk,       "exit came after shutdown"},
  {"lsp",            statusUnended,  "exit came before shutdown, or the input ended without it"},
  {"lsp",            statusUsage,    "a bad command line"},
  {"dap",            statusOk,       "the client disconnected"},
  {"dap",            statusUnended,  "the input ended before the client disconnected"},
  {"dap",            statusUsage,    "a bad command line"},
  {"grade",          statusOk,       "all points kept"},
  {"grade",          statusLost,     "a point lost"},
  {"grade",          statusUsage,    "a bad command line, test file or gradebook, a report named like an input, or a report that could not be written"},
  {"grade --check",  statusOk,       "the test set is sound"},
  {"grade --check",  statusLost,     "a test is reported"},
  {"grade --check",  statusUsage,    "a bad command line or test file"},
  {"grade --classroom", statusOk,    "the result was written, points lost or not"},
  {"grade --classroom", statusUsage, "a bad command line or test file, or a result that could not be written"},
  {"similar",        statusOk,       "the pairs were written"},
  {"similar",        statusUsage,    "a bad command line, a file that cannot be read, or a report that could not be written"},
};
// clang-format on

// What the status means for the command.
std::string_view meaningof(const StatusMeaning& m) {
  if (!m.meaning.empty()) return m.meaning;
  for (const StatusMeaning& r : meanings) {
    if (r.command == "run" && r.status == m.status) return r.meaning;
  }
  return "";
}

// "  N  meaning" for each status of the command.
std::string lines(std::string_view command) {
  std::string text;
  for (const StatusMeaning& m : meanings) {
    if (m.command == command) text += "  " + std::to_string(m.status) + "  " + std::string(meaningof(m)) + "\n";
  }
  return text;
}

}  // namespace

std::string statushelp(std::string_view command, std::string_view heading) {
  return std::string(heading) + "\n" + lines(command);
}

std::string topstatushelp() {
  std::string text = "Exit status:\n" + lines("run") + "Where a command's status means otherwise:\n";
  std::string_view command;
  std::string line;
  const auto flush = [&text, &line, &command] {
    if (!line.empty()) text += std::string(command) + ":" + line + "\n";
    line.clear();
  };
  for (const StatusMeaning& m : meanings) {
    if (m.command == "run") continue;
    if (m.command != command) {
      flush();
      command = m.command;
    }
    if (m.meaning.empty()) continue;
    line += (line.empty() ? " " : "; ") + std::to_string(m.status) + " " + std::string(m.meaning);
  }
  flush();
  return text;
}

}  // namespace vorn
