// The vorn extension: the language server (vorn lsp) through the client library, the debugger
// (vorn dap) with a default launch configuration for the open file, and the commands that run,
// trace, check and grade it in a terminal. vorn is found through the vorn.path setting, else
// on PATH.
'use strict';

const fs = require('fs');
const path = require('path');
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client = null;

// The vorn program: the setting's when it is set, else the first on PATH, else the bare name
// (so that the error the system gives names it).
function findvorn() {
  const configured = vscode.workspace.getConfiguration('vorn').get('path');
  if (configured) return configured;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    const candidate = path.join(dir, 'vorn');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch (e) {
      // not in this folder
    }
  }
  return 'vorn';
}

// The launch configuration of the open file, for F5 without a launch.json.
function defaultconfiguration() {
  return { type: 'vorn', request: 'launch', name: 'Run the open file', program: '${file}' };
}

const configurations = {
  // An empty configuration (no launch.json) launches the open file.
  resolveDebugConfiguration(folder, config) {
    if (!config.type && !config.request && !config.name) {
      const editor = vscode.window.activeTextEditor;
      if (!editor || !['vorn', 'vorn-asm'].includes(editor.document.languageId)) return config;
      return defaultconfiguration();
    }
    if (!config.program) config.program = '${file}';
    return config;
  },
  provideDebugConfigurations() {
    return [defaultconfiguration()];
  },
};

const adapters = {
  createDebugAdapterDescriptor() {
    return new vscode.DebugAdapterExecutable(findvorn(), ['dap']);
  },
};

// A command that runs `vorn WHAT FILE ...` on the open file in a terminal of its own.
function filecommand(what) {
  return async () => {
    const editor = vscode.window.activeTextEditor;
    if (!editor) {
      vscode.window.showErrorMessage(`vorn ${what}: no file is open`);
      return;
    }
    await editor.document.save();
    const args = [what];
    if (what === 'grade') {
      const tests = await vscode.window.showOpenDialog({ canSelectMany: false, openLabel: 'Test file' });
      if (!tests || tests.length === 0) return;
      args.push(tests[0].fsPath);
    }
    args.push(editor.document.uri.fsPath);
    const terminal = vscode.window.createTerminal({ name: `vorn ${what}` });
    terminal.show();
    terminal.sendText([findvorn(), ...args].map(quote).join(' '));
  };
}

// A word quoted for the shell.
function quote(word) {
  return /^[A-Za-z0-9_./=-]+$/.test(word) ? word : `'${word.replace(/'/g, `'\\''`)}'`;
}

function activate(context) {
  const server = { command: findvorn(), args: ['lsp'] };
  client = new LanguageClient('vorn', 'vorn', server, {
    documentSelector: [
      { scheme: 'file', language: 'vorn' },
      { scheme: 'file', language: 'vorn-asm' },
      { scheme: 'untitled', language: 'vorn' },
      { scheme: 'untitled', language: 'vorn-asm' },
    ],
  });
  const started = client.start();
  context.subscriptions.push(
    { dispose: () => client && client.stop() },
    vscode.debug.registerDebugConfigurationProvider('vorn', configurations),
    vscode.debug.registerDebugAdapterDescriptorFactory('vorn', adapters),
    vscode.commands.registerCommand('vorn.run', filecommand('run')),
    vscode.commands.registerCommand('vorn.trace', filecommand('trace')),
    vscode.commands.registerCommand('vorn.check', filecommand('check')),
    vscode.commands.registerCommand('vorn.grade', filecommand('grade')),
  );
  return started;
}

function deactivate() {
  return client ? client.stop() : undefined;
}

// The language client, for the tests.
function languageclient() {
  return client;
}

module.exports = { activate, deactivate, findvorn, configurations, client: languageclient };
