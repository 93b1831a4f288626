// The colouring of the three kinds of program text (the language, assembly, object files),
// made from the binding's facts: its keywords, mnemonics, sections and register names.
import { StreamLanguage, HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';
import { facts } from './facts.js';

// The language's words: keywords, names, numbers, strings and // comments.
function sourcelanguage() {
  const keywords = new Set(facts.keywords);
  return StreamLanguage.define({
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
}

// Assembly tokens are runs of non-blanks; a lone ";" starts a comment. Operands may carry a
// mark of their kind (# @ +) before a register or a number.
function assemblylanguage() {
  const words = new Set([...facts.sections, ...facts.mnemonics.map((m) => m.name)]);
  const registers = new Set([...facts.registers, ...facts.registerNumbers]);
  return StreamLanguage.define({
    name: 'vorn-assembly',
    token(stream) {
      if (stream.eatSpace()) return null;
      const token = stream.match(/^[^ \t]+/)[0];
      if (token === ';') {
        stream.skipToEnd();
        return 'comment';
      }
      const word = token.toLowerCase();
      if (words.has(word)) return 'keyword';
      const operand = word.replace(/^[#@+]/, '');
      if (registers.has(operand)) return 'typeName';
      if (/^-?[0-9]*$/.test(operand)) return 'number';
      if (word.startsWith(':')) return 'labelName';
      return 'variableName';
    },
    languageData: { commentTokens: { line: ';' } },
  });
}

// Object files are numbers and commas.
function objectlanguage() {
  return StreamLanguage.define({
    name: 'vorn-object',
    token(stream) {
      if (stream.eatSpace()) return null;
      if (stream.match(/^-?[0-9]+/)) return 'number';
      stream.next();
      return 'punctuation';
    },
  });
}

export const languages = {};

// Makes the three languages once the facts are in.
export function makelanguages() {
  Object.assign(languages, { vn: sourcelanguage(), s: assemblylanguage(), obj: objectlanguage() });
}

export const highlighting = syntaxHighlighting(HighlightStyle.define([
  { tag: tags.keyword, color: 'var(--keyword)', fontWeight: 'bold' },
  { tag: tags.number, color: 'var(--number)' },
  { tag: tags.string, color: 'var(--string)' },
  { tag: tags.comment, color: 'var(--comment)', fontStyle: 'italic' },
  { tag: tags.typeName, color: 'var(--register)' },
  { tag: tags.labelName, color: 'var(--label)' },
]));
