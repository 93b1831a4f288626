// The packaged extension, unpacked: its manifest names the languages, grammars, debugger,
// activation and main script, and each file the manifest names is in the package.
'use strict';

const assert = require('node:assert');
const { describe, it, before } = require('node:test');
const yauzl = require('yauzl');

const vsix = process.env.VORN_VSIX;

// Every file of the package by its path, with its bytes.
function unpack(file) {
  return new Promise((resolve, reject) => {
    yauzl.open(file, { lazyEntries: true }, (err, zip) => {
      if (err) return reject(err);
      const files = {};
      zip.on('entry', (entry) => {
        zip.openReadStream(entry, (e, stream) => {
          if (e) return reject(e);
          const chunks = [];
          stream.on('data', (c) => chunks.push(c));
          stream.on('end', () => {
            files[entry.fileName] = Buffer.concat(chunks);
            zip.readEntry();
          });
        });
      });
      zip.on('end', () => resolve(files));
      zip.readEntry();
    });
  });
}

describe('the .vsix', () => {
  let files;
  let manifest;
  before(async () => {
    files = await unpack(vsix);
    manifest = JSON.parse(files['extension/package.json']);
  });

  it('holds the manifest, the main script and the client library it loads', () => {
    assert.ok(files['extension.vsixmanifest'], 'the package manifest');
    assert.strictEqual(manifest.main, './extension.js');
    assert.ok(files['extension/extension.js']);
    assert.ok(files['extension/node_modules/vscode-languageclient/node.js'], 'the client library');
    assert.ok(files['extension/LICENSE.md'] || files['extension/LICENSE.txt'], 'the license');
    assert.strictEqual(manifest.license, 'MIT');
    assert.ok(manifest.repository.url);
    // What only the tests and packaging use stays out.
    assert.ok(!Object.keys(files).some((f) => f.startsWith('extension/test/')), 'no tests');
    assert.ok(!Object.keys(files).some((f) => f.includes('node_modules/@vscode/vsce/')), 'no packager');
  });

  it('contributes both languages with their grammars and configurations', () => {
    const langs = Object.fromEntries(manifest.contributes.languages.map((l) => [l.id, l]));
    assert.deepStrictEqual(langs.vorn.extensions, ['.vn']);
    assert.deepStrictEqual(langs['vorn-asm'].extensions, ['.s']);
    for (const l of Object.values(langs)) {
      assert.ok(files[`extension/${l.configuration.replace('./', '')}`], l.configuration);
    }
    const grammars = Object.fromEntries(manifest.contributes.grammars.map((g) => [g.language, g]));
    assert.strictEqual(grammars.vorn.scopeName, 'source.vorn');
    assert.strictEqual(grammars['vorn-asm'].scopeName, 'source.vorn-asm');
    for (const g of Object.values(grammars)) {
      const grammar = JSON.parse(files[`extension/${g.path.replace('./', '')}`]);
      assert.strictEqual(grammar.scopeName, g.scopeName);
      assert.ok(grammar.patterns.length > 5);
    }
  });

  it('contributes the debugger with its default launch, the commands, the setting and the activation', () => {
    const [debuggerEntry] = manifest.contributes.debuggers;
    assert.strictEqual(debuggerEntry.type, 'vorn');
    assert.deepStrictEqual(debuggerEntry.initialConfigurations, [
      { type: 'vorn', request: 'launch', name: 'Run the open file', program: '${file}' },
    ]);
    assert.deepStrictEqual(Object.keys(debuggerEntry.configurationAttributes.launch.properties).sort(),
      ['limit', 'program', 'schedule', 'seed', 'stopOnEntry']);
    assert.deepStrictEqual(manifest.contributes.breakpoints.map((b) => b.language), ['vorn', 'vorn-asm']);
    assert.deepStrictEqual(manifest.contributes.commands.map((c) => c.command), ['vorn.run', 'vorn.trace', 'vorn.check', 'vorn.grade']);
    assert.ok(manifest.contributes.configuration.properties['vorn.path']);
    for (const e of ['onLanguage:vorn', 'onLanguage:vorn-asm', 'onDebugResolve:vorn']) {
      assert.ok(manifest.activationEvents.includes(e), e);
    }
  });
});
