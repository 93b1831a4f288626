// The three text panes (the program, its assembly, the listing): CodeMirror views with line
// numbers, breakpoints on their line numbers, marked lines (the linked lines, each core's
// next instruction or last one, a run-time error), the problems of a build and of a run at
// their lines, tabs shown, indentation guides and matching parentheses.
import { EditorView, lineNumbers, gutter, GutterMarker, Decoration, keymap, highlightActiveLine, drawSelection,
  MatchDecorator, ViewPlugin } from '@codemirror/view';
import { EditorState, StateField, StateEffect, Compartment, RangeSet, RangeSetBuilder } from '@codemirror/state';
import { history, defaultKeymap, historyKeymap } from '@codemirror/commands';
import { bracketMatching } from '@codemirror/language';
import { setDiagnostics, lintGutter } from '@codemirror/lint';
import { languages, highlighting } from './lang.js';
import { indentation } from './indent.js';

// ---------------------------------------------------------------- tabs and indentation guides

// A tab is shown as such: the compiler counts it as one column, as it does a blank.
const tabs = new MatchDecorator({
  regexp: /\t/g,
  decoration: Decoration.mark({ class: 'cm-tab-shown', attributes: { title: 'a tab: the compiler counts it as one column, like a blank' } }),
});
const showtabs = ViewPlugin.fromClass(class {
  constructor(view) { this.decorations = tabs.createDeco(view); }
  update(u) { this.decorations = tabs.updateDeco(u, this.decorations); }
}, { decorations: (v) => v.decorations });

const guide = Decoration.mark({ class: 'cm-indent-guide' });

// A guide at each level of a line's indentation: a mark on each two blanks of it.
function guides(view) {
  const builder = new RangeSetBuilder();
  for (const { from, to } of view.visibleRanges) {
    for (let pos = from; pos <= to;) {
      const line = view.state.doc.lineAt(pos);
      const blanks = /^ */.exec(line.text)[0].length;
      for (let k = 0; k + 2 <= blanks; k += 2) builder.add(line.from + k, line.from + k + 1, guide);
      pos = line.to + 1;
    }
  }
  return builder.finish();
}
const indentguides = ViewPlugin.fromClass(class {
  constructor(view) { this.decorations = guides(view); }
  update(u) { if (u.docChanged || u.viewportChanged) this.decorations = guides(u.view); }
}, { decorations: (v) => v.decorations });

// ---------------------------------------------------------------- breakpoints

class BreakMarker extends GutterMarker {
  toDOM() {
    const dot = document.createElement('span');
    dot.className = 'bp-dot';
    dot.textContent = '●';
    dot.setAttribute('aria-label', 'breakpoint');
    return dot;
  }
}
const breakMarker = new BreakMarker();

const breakEffect = StateEffect.define({ map: (v, mapping) => ({ pos: mapping.mapPos(v.pos), on: v.on }) });
const clearBreaks = StateEffect.define();

// The breakpoints of a pane as markers at the starts of their lines, moved with the text.
const breakField = StateField.define({
  create: () => RangeSet.empty,
  update(set, tr) {
    set = set.map(tr.changes);
    for (const e of tr.effects) {
      if (e.is(clearBreaks)) set = RangeSet.empty;
      if (!e.is(breakEffect)) continue;
      set = e.value.on ? set.update({ add: [breakMarker.range(e.value.pos)] })
        : set.update({ filter: (from) => from !== e.value.pos });
    }
    return set;
  },
});

// The line numbers that hold a breakpoint.
export function breaklines(view) {
  const lines = new Set();
  const doc = view.state.doc;
  view.state.field(breakField).between(0, doc.length, (from) => { lines.add(doc.lineAt(from).number); });
  return lines;
}

// Sets or clears the breakpoint on the line at pos.
function togglebreak(view, pos) {
  const start = view.state.doc.lineAt(pos).from;
  let on = true;
  view.state.field(breakField).between(start, start, (from) => { if (from === start) on = false; });
  view.dispatch({ effects: breakEffect.of({ pos: start, on }) });
  return true;
}

// The effects that put breakpoints on the given line numbers of a text (those it has).
function breakeffects(doc, lines) {
  return [...lines].filter((n) => n >= 1 && n <= doc.lines).map((n) => breakEffect.of({ pos: doc.line(n).from, on: true }));
}

// ---------------------------------------------------------------- marked lines

const markEffect = StateEffect.define();

// Classes on whole lines, set all at once: a map from line number to class names.
const markField = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    marks = marks.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(markEffect)) continue;
      const doc = tr.state.doc;
      const ranges = [...e.value.entries()]
        .filter(([n]) => n >= 1 && n <= doc.lines)
        .sort((a, b) => a[0] - b[0])
        .map(([n, cls]) => Decoration.line({ class: cls }).range(doc.line(n).from));
      marks = Decoration.set(ranges);
    }
    return marks;
  },
  provide: (f) => EditorView.decorations.from(f),
});

// ---------------------------------------------------------------- the panes

// A pane: its view and the line classes of each purpose (link, pc0, pc1, fault), painted
// together.
export class Pane {
  constructor(parent, { label, readonly, kind, onchange, online }) {
    this.label = label;
    this.readonly = readonly;
    this.onchange = onchange;
    this.online = online;
    this.language = new Compartment();
    this.kind = kind;
    this.marks = new Map();  // purpose -> Set of line numbers
    this.painted = '';       // the marks last painted, to skip repainting the same
    this.view = new EditorView({ parent, state: this.newstate('', kind) });
  }

  // A fresh editor state for a text of a kind, with the pane's extensions.
  newstate(text, kind) {
    const pane = this;
    const extensions = [
      lineNumbers({ domEventHandlers: { mousedown: (view, line) => togglebreak(view, line.from) } }),
      breakField,
      gutter({
        class: 'cm-bp-gutter',
        markers: (v) => v.state.field(breakField),
        initialSpacer: () => breakMarker,
        domEventHandlers: { mousedown: (view, line) => togglebreak(view, line.from) },
      }),
      lintGutter(),
      markField,
      showtabs,
      indentguides,
      bracketMatching(),
      highlightActiveLine(),
      drawSelection(),
      highlighting,
      this.language.of(languages[kind] ?? languages.vn),
      keymap.of([
        { key: 'F9', run: (view) => togglebreak(view, view.state.selection.main.head) },
        ...defaultKeymap,
        ...(this.readonly ? [] : historyKeymap),
      ]),
      EditorView.contentAttributes.of({ 'aria-label': this.label, tabindex: '0' }),
      EditorView.domEventHandlers({
        mousemove(event, view) {
          const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
          if (pos !== null) pane.online?.(view.state.doc.lineAt(pos).number);
        },
        mouseleave() { pane.online?.(null); },
      }),
      EditorView.updateListener.of((update) => {
        if (update.docChanged && !pane.readonly) pane.onchange?.(update.state.doc.toString());
        if (update.selectionSet && update.view.hasFocus) {
          pane.online?.(update.state.doc.lineAt(update.state.selection.main.head).number);
        }
        if (update.transactions.some((tr) => tr.effects.some((e) => e.is(breakEffect)))) pane.onbreaks?.();
      }),
    ];
    if (this.readonly) extensions.push(EditorState.readOnly.of(true));
    else extensions.unshift(indentation, history());
    return EditorState.create({ doc: text, extensions });
  }

  // The pane's text.
  text() { return this.view.state.doc.toString(); }

  // Replaces the text. Kept breakpoints stay on their line numbers, and the editor keeps
  // its state (a fresh one, with an empty history, is made only for a new program).
  settext(text, kind, keepbreaks) {
    if (!keepbreaks) {
      this.kind = kind;
      this.view.setState(this.newstate(text, kind));
      this.painted = '';
      this.paint();
      return;
    }
    const lines = breaklines(this.view);
    const doc = this.view.state.doc;
    if (doc.toString() !== text) {
      this.view.dispatch({ changes: { from: 0, to: doc.length, insert: text }, effects: clearBreaks.of(null) });
      this.view.dispatch({ effects: breakeffects(this.view.state.doc, lines) });
    }
    this.setkind(kind);
    this.paint();
  }

  // Shows an editor state the pane made before (another file's), with its kind.
  setstate(state, kind) {
    this.view.setState(state);
    this.kind = kind;
    this.painted = '';
    this.paint();
  }

  // Colours the text as a program of another kind.
  setkind(kind) {
    if (kind === this.kind) return;
    this.kind = kind;
    this.view.dispatch({ effects: this.language.reconfigure(languages[kind] ?? languages.vn) });
  }

  // The line numbers that hold a breakpoint.
  breaks() { return breaklines(this.view); }

  // Marks the lines of several purposes at once: {purpose: lines}.
  markall(marks) {
    for (const [purpose, lines] of Object.entries(marks)) this.marks.set(purpose, new Set(lines));
    this.paint();
  }

  // Puts the marks on the lines, unless they stand there already.
  paint() {
    const classes = new Map();
    for (const [purpose, lines] of this.marks) {
      for (const n of lines) classes.set(n, ((classes.get(n) ?? '') + ' ' + purpose).trim());
    }
    const signature = JSON.stringify([...classes]);
    if (signature === this.painted) return;
    this.painted = signature;
    this.view.dispatch({ effects: markEffect.of(classes) });
  }

  // Shows problems ({line, column, message, severity}) at their places in the text, each
  // underlined with a marker in the gutter and its words on hover.
  diagnose(list) {
    const doc = this.view.state.doc;
    const diagnostics = list.filter((d) => d.line >= 1 && d.line <= doc.lines).map((d) => {
      const line = doc.line(d.line);
      // A place at the end of the line marks its last character, so that it shows.
      const from = Math.max(line.from, Math.min(line.from + d.column, line.to - 1));
      const word = /^[^\s]*/.exec(line.text.slice(from - line.from))[0];
      return { from, to: Math.min(from + Math.max(word.length, 1), line.to), severity: d.severity ?? 'error', message: d.message };
    });
    this.view.dispatch(setDiagnostics(this.view.state, diagnostics));
  }

  // Scrolls a line into view without moving the cursor.
  reveal(line) {
    if (line < 1 || line > this.view.state.doc.lines) return;
    this.view.dispatch({ effects: EditorView.scrollIntoView(this.view.state.doc.line(line).from, { y: 'nearest' }) });
  }
}
