// Indentation as the language reads it: Enter indents the new line to the block's level once
// (one level, two blanks, deeper after a line that opens a block), blanks typed or pasted at
// the start of a line take the place of the indentation Enter gave it instead of adding to it,
// and Tab and Shift-Tab indent and dedent by two blanks.
import { EditorSelection, StateEffect, StateField, EditorState } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { indentUnit } from '@codemirror/language';
import { indentMore, indentLess } from '@codemirror/commands';
import { facts } from './facts.js';

const unit = '  ';

// The code of a line before its // comment, strings read past.
function code(line) {
  let instring = false;
  for (let k = 0; k < line.length; k++) {
    if (line[k] === '"') instring = !instring;
    else if (!instring && line.startsWith('//', k)) return line.slice(0, k);
  }
  return line;
}

// Whether text, which starts with "(", is one parenthesised group and nothing after it.
function onegroup(text) {
  let depth = 0;
  let instring = false;
  for (let k = 0; k < text.length; k++) {
    const c = text[k];
    if (c === '"') instring = !instring;
    if (instring) continue;
    if (c === '(') depth++;
    if (c === ')' && --depth === 0) return k === text.length - 1;
  }
  return false;
}

// Whether a line opens a block on the lines below it: a block keyword's header with nothing
// after its condition (else alone), or a function's header at the first column.
export function opensblock(line) {
  const text = code(line).trimEnd();
  const body = text.trimStart();
  const word = /^[A-Za-z_][A-Za-z0-9_]*/.exec(body)?.[0];
  if (!word) return false;
  const rest = body.slice(word.length).trim();
  if (facts.blockKeywords.includes(word)) return rest === '' || (rest.startsWith('(') && onegroup(rest));
  const header = text === body && !facts.keywords.includes(word);
  return header && rest.startsWith('(') && onegroup(rest);
}

// The indentation Enter gave a line, {from, to}, while nothing else has been typed there.
const given = StateEffect.define();
const givenField = StateField.define({
  create: () => null,
  update(value, tr) {
    for (const e of tr.effects) if (e.is(given)) return e.value;
    return tr.docChanged || tr.selection ? null : value;
  },
});

// Enter: a new line indented as the block it is in, one level deeper after a block's header.
function newline(view) {
  const { state } = view;
  if (state.readOnly) return false;
  const marks = [];
  const mark = state.field(givenField);
  const tr = state.changeByRange((range) => {
    const line = state.doc.lineAt(range.from);
    const before = line.text.slice(0, range.from - line.from);
    const indent = /^[ \t]*/.exec(before)[0] + (opensblock(before) ? unit : '');
    // Enter on a line that holds only the indentation Enter gave it leaves that line empty.
    const from = mark && mark.from === line.from && mark.to === range.from && range.empty ? line.from : range.from;
    const insert = state.lineBreak + indent;
    const start = from + state.lineBreak.length;
    marks.push({ from: start, to: start + indent.length });
    return { changes: { from, to: range.to, insert }, range: EditorSelection.cursor(from + insert.length) };
  });
  const effects = marks.length === 1 && marks[0].to > marks[0].from ? [given.of(marks[0])] : [];
  view.dispatch(state.update(tr, { effects, scrollIntoView: true, userEvent: 'input' }));
  return true;
}

// Blanks typed where Enter's indentation ends replace it: the user's own indentation counts once.
const typedblanks = EditorView.inputHandler.of((view, from, to, text) => {
  const mark = view.state.field(givenField);
  if (!mark || from !== to || from !== mark.to || !/^[ \t]+$/.test(text)) return false;
  view.dispatch({ changes: { from: mark.from, to: mark.to, insert: text }, selection: { anchor: mark.from + text.length }, userEvent: 'input.type' });
  return true;
});

// Pasted text stands as it was copied: pasted at a line's indentation (only blanks before
// it), text that starts with its own blanks replaces that indentation.
const pasteasis = EditorState.transactionFilter.of((tr) => {
  if (!tr.isUserEvent('input.paste') || !tr.docChanged) return tr;
  const doc = tr.startState.doc;
  const edits = [];
  let plain = true;
  tr.changes.iterChanges((from, to, _fromB, _toB, inserted) => {
    const text = inserted.toString();
    const line = doc.lineAt(from);
    const before = doc.sliceString(line.from, from);
    if (/^[ \t]+$/.test(before) && /^[ \t]/.test(text)) {
      edits.push({ from: line.from, to, insert: text });
      plain = false;
    } else {
      edits.push({ from, to, insert: text });
    }
  });
  if (plain) return tr;
  const changes = tr.startState.changes(edits);
  return { changes, selection: EditorSelection.cursor(changes.mapPos(tr.startState.selection.main.head, 1)), userEvent: 'input.paste' };
});

// The extensions of an editor that is written in: the unit, Enter, Tab and Shift-Tab.
export const indentation = [
  indentUnit.of(unit),
  givenField,
  typedblanks,
  pasteasis,
  keymap.of([
    { key: 'Enter', run: newline },
    { key: 'Tab', run: indentMore, shift: indentLess },
  ]),
];
