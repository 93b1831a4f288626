// vorn lsp: the language server for editors, on standard input and output. Nothing but the
// protocol's messages is ever written to standard output, and nothing to standard error.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "commands.hpp"
#include "decimal.hpp"
#include "server.hpp"
#include "statuses.hpp"

namespace vorn {

namespace {

struct LspArgs {
  long debounce = 200;
  bool stdio = false;  // what clients pass to say how they talk; standard input and output is the only way
};

}  // namespace

Runner lspcommand(CLI::App& app) {
  auto a = std::make_shared<LspArgs>();
  CLI::App* cmd = app.add_subcommand("lsp", "the language server for editors (Language Server Protocol on standard input and output)");
  cmd->add_option("--debounce", a->debounce, "milliseconds from a change to its diagnostics (default 200)")
      ->check(decimal(0, 10000));
  cmd->add_flag("--stdio", a->stdio, "talk on standard input and output (the only way, and the default)");
  cmd->footer("\nAn editor starts it and talks to it; docs/editors.md tells each editor's setup.\n\n" + statushelp("lsp") +
              "\nExample:\n  vorn lsp\n");
  return [a] {
    lsp::ServerOptions options;
    options.debounce = std::chrono::milliseconds(a->debounce);
    return lsp::serve(STDIN_FILENO, stdout, options);
  };
}

}  // namespace vorn
