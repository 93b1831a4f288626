// A stand-in for the editor's `vscode` module, enough for the extension and the language
// client to start under node: what the tests look at is recorded (the debug providers, the
// commands, the configuration asked for); everything else is an object that takes any call.
'use strict';

const Module = require('node:module');
const path = require('node:path');

// Something that can be called, constructed and read at any depth, and gives a disposable.
function anything(name) {
  const target = function () {};
  return new Proxy(target, {
    get(t, key) {
      if (key === 'then') return undefined; // never a promise
      if (key === Symbol.iterator) return function* () {};
      if (key === Symbol.toPrimitive) return () => name;
      if (key === 'dispose') return () => {};
      if (key === 'event') return () => ({ dispose() {} });
      if (!(key in t)) t[key] = anything(`${name}.${String(key)}`);
      return t[key];
    },
    apply() {
      return anything(`${name}()`);
    },
    construct() {
      return anything(`new ${name}`);
    },
  });
}

class Disposable {
  constructor(f) {
    this.f = f;
  }
  dispose() {
    if (this.f) this.f();
  }
  static from(...ds) {
    return new Disposable(() => ds.forEach((d) => d && d.dispose && d.dispose()));
  }
}

class EventEmitter {
  constructor() {
    this.listeners = [];
    this.event = (l) => {
      this.listeners.push(l);
      return new Disposable(() => {});
    };
  }
  fire(e) {
    this.listeners.forEach((l) => l(e));
  }
  dispose() {}
}

const recorded = {
  settings: {},
  debugProviders: {},
  adapterFactories: {},
  commands: {},
  activeTextEditor: undefined,
};

const event = () => new Disposable(() => {});
const channel = {
  name: 'vorn',
  append() {},
  appendLine() {},
  replace() {},
  clear() {},
  show() {},
  hide() {},
  dispose() {},
  trace() {},
  debug() {},
  info() {},
  warn() {},
  error() {},
};

const overrides = {
  version: '1.82.0',
  Disposable,
  EventEmitter,
  workspace: new Proxy(
    {
      getConfiguration: (section) => ({
        get: (key, fallback) => {
          const v = recorded.settings[section ? `${section}.${key}` : key];
          return v === undefined ? fallback : v;
        },
        has: () => false,
        update: async () => {},
      }),
      workspaceFolders: undefined,
      textDocuments: [],
      onDidOpenTextDocument: event,
      onDidChangeTextDocument: event,
      onDidCloseTextDocument: event,
      onDidSaveTextDocument: event,
      onWillSaveTextDocument: event,
      onDidChangeConfiguration: event,
      onDidChangeWorkspaceFolders: event,
      onDidCreateFiles: event,
      onDidRenameFiles: event,
      onDidDeleteFiles: event,
      onWillCreateFiles: event,
      onWillRenameFiles: event,
      onWillDeleteFiles: event,
      onDidOpenNotebookDocument: event,
      onDidChangeNotebookDocument: event,
      onDidSaveNotebookDocument: event,
      onDidCloseNotebookDocument: event,
      notebookDocuments: [],
      createFileSystemWatcher: () => anything('watcher'),
    },
    { get: (t, k) => (k in t ? t[k] : anything(`workspace.${String(k)}`)) },
  ),
  window: new Proxy(
    {
      createOutputChannel: () => channel,
      get activeTextEditor() {
        return recorded.activeTextEditor;
      },
      visibleTextEditors: [],
      onDidChangeActiveTextEditor: event,
      onDidChangeVisibleTextEditors: event,
      showErrorMessage: async (m) => {
        recorded.error = m;
      },
    },
    { get: (t, k) => (k in t ? t[k] : anything(`window.${String(k)}`)) },
  ),
  debug: {
    registerDebugConfigurationProvider: (type, provider) => {
      recorded.debugProviders[type] = provider;
      return new Disposable();
    },
    registerDebugAdapterDescriptorFactory: (type, factory) => {
      recorded.adapterFactories[type] = factory;
      return new Disposable();
    },
  },
  commands: new Proxy(
    {
      registerCommand: (name, f) => {
        recorded.commands[name] = f;
        return new Disposable();
      },
      executeCommand: async () => undefined,
    },
    { get: (t, k) => (k in t ? t[k] : anything(`commands.${String(k)}`)) },
  ),
  DebugAdapterExecutable: class {
    constructor(command, args) {
      this.command = command;
      this.args = args;
    }
  },
  Uri: {
    parse: (s) => ({ toString: () => s, fsPath: s.replace(/^file:\/\//, ''), scheme: s.split(':')[0] }),
    file: (p) => ({ toString: () => `file://${p}`, fsPath: p, scheme: 'file' }),
  },
};

const standin = new Proxy(overrides, {
  get: (t, k) => (k in t ? t[k] : k === 'then' ? undefined : anything(String(k))),
});

// `require('vscode')` gives the stand-in from now on.
const resolve = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  if (request === 'vscode') return path.join(__dirname, 'standin.js');
  return resolve.call(this, request, ...rest);
};

// What the tests read: the stand-in's record of what the extension did.
overrides.recorded = recorded;
module.exports = standin;
