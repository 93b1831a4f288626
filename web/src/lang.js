// The colouring of the three kinds of program text: the language, assembly and object files.
import { StreamLanguage, HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';

const keywords = new Set(['if', 'else', 'while', 'return', 'print', 'def', 'syscall']);

// The language's words: keywords, names, numbers, strings and // comments.
const vorn = StreamLanguage.define({
  name: 'vorn',
  token(stream) {
    if (stream.eatSpace()) return null;
    if (stream.match('//')) {
      stream.skipToEnd();
      return 'comment';
    }
    if (stream.match(/^"[^"]*"?/)) return 'string';
    if (stream.match(/^[0-9]+/)) return 'number';
    const word = stream.match(/^[A-Za-z_][A-Za-z0-9_]*/);
    if (word) return keywords.has(word[0]) ? 'keyword' : 'variableName';
    stream.next();
    return 'operator';
  },
  languageData: { commentTokens: { line: '//' } },
});

const mnemonics = new Set(['ld', 'st', 'mov', 'jmp', 'jal', 'jt', 'jf', 'ret', 'add', 'sub', 'mul', 'div', 'and',
  'or', 'xor', 'eq', 'ne', 'lt', 'le', 'gt', 'ge', 'shl', 'shr', 'mod', 'trap', 'push', 'pop', 'nop']);
const sections = new Set(['.symbol', '.code', '.data', '.end']);

// Assembly tokens are runs of non-blanks; a lone ";" starts a comment.
const assembly = StreamLanguage.define({
  name: 'vorn-assembly',
  token(stream) {
    if (stream.eatSpace()) return null;
    const token = stream.match(/^[^ \t]+/)[0];
    if (token === ';') {
      stream.skipToEnd();
      return 'comment';
    }
    const word = token.toLowerCase();
    if (sections.has(word)) return 'keyword';
    if (mnemonics.has(word)) return 'keyword';
    if (/^[#@+]?(r([0-9]|[12][0-9]|3[01])|fp|sp|retval|rads)$/.test(word)) return 'typeName';
    if (/^[#@+]?-?[0-9]*$/.test(word)) return 'number';
    if (word.startsWith(':')) return 'labelName';
    return 'variableName';
  },
  languageData: { commentTokens: { line: ';' } },
});

// Object files are numbers and commas.
const object = StreamLanguage.define({
  name: 'vorn-object',
  token(stream) {
    if (stream.eatSpace()) return null;
    if (stream.match(/^-?[0-9]+/)) return 'number';
    stream.next();
    return 'punctuation';
  },
});

export const languages = { vn: vorn, s: assembly, obj: object };

export const highlighting = syntaxHighlighting(HighlightStyle.define([
  { tag: tags.keyword, color: 'var(--keyword)', fontWeight: 'bold' },
  { tag: tags.number, color: 'var(--number)' },
  { tag: tags.string, color: 'var(--string)' },
  { tag: tags.comment, color: 'var(--comment)', fontStyle: 'italic' },
  { tag: tags.typeName, color: 'var(--register)' },
  { tag: tags.labelName, color: 'var(--label)' },
]));

// The kind of a program's text: assembly starts with .symbol, an object file with its magic
// number; anything else is a source.
export function kindoftext(text) {
  const words = text.split('\n').map((l) => l.replace(/(^|\s);(\s.*)?$/, '').trim()).filter((l) => l !== '');
  if (words.length > 0 && /^\.symbol(\s|$)/i.test(words[0])) return 's';
  if (/^\s*586417\s*,/.test(text)) return 'obj';
  return 'vn';
}
