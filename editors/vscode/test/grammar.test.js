// The grammars through the editor's own tokenizer (vscode-textmate on the Oniguruma engine):
// every example tokenized whole, and a table of cases, each word given its scope.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before } = require('node:test');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

const root = path.join(__dirname, '..');
const examples = path.join(process.env.VORN_ROOT || path.join(root, '..', '..'), 'examples');
const files = { 'source.vorn': 'vorn.tmLanguage.json', 'source.vorn-asm': 'vorn-asm.tmLanguage.json' };

let registry;
before(async () => {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scope) => {
      const file = files[scope];
      if (!file) return null;
      const text = fs.readFileSync(path.join(root, 'syntaxes', file), 'utf8');
      return textmate.parseRawGrammar(text, file);
    },
  });
});

// Each token of a text with its innermost scope, line by line.
async function tokens(scope, text) {
  const grammar = await registry.loadGrammar(scope);
  let state = textmate.INITIAL;
  const out = [];
  for (const line of text.split('\n')) {
    const r = grammar.tokenizeLine(line, state);
    for (const t of r.tokens) out.push({ text: line.slice(t.startIndex, t.endIndex), scopes: t.scopes });
    state = r.ruleStack;
  }
  return out;
}

// The innermost scope of the first token that is exactly `word` in a line of text.
async function scopeof(scope, line, word) {
  const found = (await tokens(scope, line)).find((t) => t.text === word);
  assert.ok(found, `no token ${JSON.stringify(word)} in ${JSON.stringify(line)}`);
  return found.scopes[found.scopes.length - 1];
}

// clang-format-like table: grammar, line, word, scope.
const cases = [
  ['source.vorn', 'main()', 'main', 'entity.name.function.vorn'],
  ['source.vorn', '  x = fact(3)', 'fact', 'entity.name.function.call.vorn'],
  ['source.vorn', '  if (n > 1)', 'if', 'keyword.control.vorn'],
  ['source.vorn', '  else', 'else', 'keyword.control.vorn'],
  ['source.vorn', '  while (i)', 'while', 'keyword.control.vorn'],
  ['source.vorn', '  return n', 'return', 'keyword.control.vorn'],
  ['source.vorn', '  print(x, "\\n")', 'print', 'support.function.builtin.vorn'],
  ['source.vorn', '  syscall(2, 65)', 'syscall', 'support.function.builtin.vorn'],
  ['source.vorn', 'def N 8', 'def', 'storage.type.def.vorn'],
  ['source.vorn', 'def N 8', 'N', 'variable.other.constant.vorn'],
  ['source.vorn', 'def sq(x) return x * x', 'sq', 'entity.name.function.macro.vorn'],
  ['source.vorn', '  x = 2147483647', '2147483647', 'constant.numeric.decimal.vorn'],
  ['source.vorn', '  print("hi there")', 'hi there', 'string.quoted.double.vorn'],
  ['source.vorn', '  print("a\\n")', '\\n', 'constant.character.escape.vorn'],
  ['source.vorn', '  print("\\065")', '\\065', 'constant.character.escape.vorn'],
  ['source.vorn', '  x = 1 // the first', '// the first', 'comment.line.double-slash.vorn'],
  ['source.vorn', '  ifx = 1', 'ifx', 'variable.other.vorn'],
  ['source.vorn', '  x = a << 2', '<<', 'keyword.operator.vorn'],
  ['source.vorn', '  x = a && b', '&&', 'keyword.operator.vorn'],
  ['source.vorn-asm', '        mov r1 #10', 'mov', 'keyword.other.mnemonic.vorn-asm'],
  ['source.vorn-asm', '        MOV R1 #10', 'MOV', 'keyword.other.mnemonic.vorn-asm'],
  ['source.vorn-asm', '        mov r1 #10', 'r1', 'variable.language.register.vorn-asm'],
  ['source.vorn-asm', '        mov r1 #10', '#', 'keyword.operator.vorn-asm'],
  ['source.vorn-asm', '        mov r1 #10', '10', 'constant.numeric.decimal.vorn-asm'],
  ['source.vorn-asm', '        ld r2 @1 fp', 'fp', 'variable.language.register.vorn-asm'],
  ['source.vorn-asm', '        trap retval #1', 'retval', 'variable.language.register.vorn-asm'],
  ['source.vorn-asm', '        st r3 +r4 r31', 'r31', 'variable.language.register.vorn-asm'],
  ['source.vorn-asm', '        jal rads fact', 'jal', 'keyword.other.mnemonic.vorn-asm'],
  ['source.vorn-asm', '        jal rads fact', 'fact', 'variable.other.vorn-asm'],
  ['source.vorn-asm', ':again  mov r1 r5', 'again', 'entity.name.label.vorn-asm'],
  ['source.vorn-asm', '.code 100', '.code', 'keyword.control.directive.vorn-asm'],
  ['source.vorn-asm', '.symbol', '.symbol', 'keyword.control.directive.vorn-asm'],
  ['source.vorn-asm', '  7 -1 loop', '-1', 'constant.numeric.decimal.vorn-asm'],
  ['source.vorn-asm', '        ret rads ; back', '; back', 'comment.line.semicolon.vorn-asm'],
  ['source.vorn-asm', '        mov r1 ;x', ';x', 'variable.other.vorn-asm'],
  ['source.vorn-asm', '        mov r32 #1', 'r32', 'variable.other.vorn-asm'],
];

describe('the grammars', () => {
  for (const [scope, line, word, expected] of cases) {
    it(`${JSON.stringify(word)} in ${JSON.stringify(line)} is ${expected}`, async () => {
      assert.strictEqual(await scopeof(scope, line, word), expected);
    });
  }

  it('tokenize every example, every word of it in a scope of its grammar', async () => {
    const names = fs.readdirSync(examples).filter((f) => f.endsWith('.vn') || f.endsWith('.s'));
    assert.ok(names.length >= 15, `${names.length} examples`);
    for (const name of names) {
      const scope = name.endsWith('.vn') ? 'source.vorn' : 'source.vorn-asm';
      const text = fs.readFileSync(path.join(examples, name), 'utf8');
      for (const t of await tokens(scope, text)) {
        if (t.text.trim() === '') continue;
        assert.ok(t.scopes.length > 1, `${name}: ${JSON.stringify(t.text)} has no scope of its own`);
      }
    }
  });
});
