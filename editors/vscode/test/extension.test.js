// The extension's own code under node with a stand-in vscode module: activate() starts vorn
// lsp through the client library (the server answers its initialize), registers the debug
// configuration provider, whose default configuration launches the open file, and the
// adapter that runs vorn dap; the commands are there.
'use strict';

const assert = require('node:assert');
const { describe, it, after } = require('node:test');
const { recorded } = require('./standin');

recorded.settings['vorn.path'] = process.env.VORN;
const extension = require('../extension');

describe('the extension', () => {
  const subscriptions = [];
  after(async () => {
    await extension.deactivate();
  });

  it('activates: starts vorn lsp through the language client, which the server answers', async () => {
    await extension.activate({ subscriptions });
    const { State } = require('vscode-languageclient/node');
    assert.ok(subscriptions.length >= 6, 'what it registered is kept for disposal');
    // The client is running once the server answered initialize with its capabilities.
    const lc = extension.client();
    assert.strictEqual(lc.state, State.Running);
    const caps = lc.initializeResult.capabilities;
    assert.strictEqual(lc.initializeResult.serverInfo.name, 'vorn lsp');
    assert.strictEqual(caps.hoverProvider, true);
    assert.strictEqual(caps.definitionProvider, true);
  });

  it('registers the debugger, whose default configuration launches the open file on vorn dap', async () => {
    const provider = recorded.debugProviders.vorn;
    assert.ok(provider, 'a configuration provider for vorn');
    recorded.activeTextEditor = { document: { languageId: 'vorn', uri: { fsPath: '/tmp/prog.vn' } } };
    assert.deepStrictEqual(provider.resolveDebugConfiguration(undefined, {}), {
      type: 'vorn', request: 'launch', name: 'Run the open file', program: '${file}',
    });
    assert.deepStrictEqual(provider.provideDebugConfigurations(), [
      { type: 'vorn', request: 'launch', name: 'Run the open file', program: '${file}' },
    ]);
    // A configuration of the user's own keeps its program.
    const mine = { type: 'vorn', request: 'launch', name: 'mine', program: 'a.s', limit: 50 };
    assert.deepStrictEqual(provider.resolveDebugConfiguration(undefined, { ...mine }), mine);
    // No vorn file open: nothing is made up.
    recorded.activeTextEditor = { document: { languageId: 'plaintext' } };
    assert.deepStrictEqual(provider.resolveDebugConfiguration(undefined, {}), {});
    const adapter = recorded.adapterFactories.vorn.createDebugAdapterDescriptor();
    assert.deepStrictEqual([adapter.command, adapter.args], [process.env.VORN, ['dap']]);
  });

  it('registers run, trace, check and grade, and finds vorn on PATH without the setting', () => {
    assert.deepStrictEqual(Object.keys(recorded.commands).sort(), ['vorn.check', 'vorn.grade', 'vorn.run', 'vorn.trace']);
    recorded.settings['vorn.path'] = '';
    const saved = process.env.PATH;
    process.env.PATH = `/nonexistent:${require('node:path').dirname(process.env.VORN)}`;
    try {
      assert.strictEqual(extension.findvorn(), process.env.VORN);
      process.env.PATH = '/nonexistent';
      assert.strictEqual(extension.findvorn(), 'vorn');
    } finally {
      process.env.PATH = saved;
      recorded.settings['vorn.path'] = process.env.VORN;
    }
  });
});
