// The studio page: the user's files in an editor, each built a moment after a change by the
// binding (the toolchain library in WebAssembly), its assembly and listing linked to it line
// by line, the machine run by instruction, by line or in slices that leave the page answering
// input, and gone back by the engine (a step, a line, to a breakpoint, to any step of the
// timeline), with who wrote each thing and what each instruction does; the output and the
// problems in a console under the program.
import examples from 'vorn-examples';
import { Pane } from './editors.js';
import { facts, setfacts, standingwords } from './facts.js';
import { makelanguages } from './lang.js';
import { readlink, sharelink, linkmax } from './share.js';
import { MachineView } from './machine.js';
import { Timeline } from './timeline.js';
import { WhoPanel } from './who.js';
import { FileStore } from './files.js';
import { layout } from './layout.js';

const $ = (id) => document.getElementById(id);

// Makes a control able to act, or not.
function enable(id, on) { $(id).setAttribute('aria-disabled', on ? 'false' : 'true'); }

// Calls action when the button is clicked while it is enabled.
function onpress(id, action) {
  $(id).addEventListener('click', () => { if ($(id).getAttribute('aria-disabled') !== 'true') action(); });
}

const extensionof = { vn: '.vn', s: '.s', obj: '.obj' };
const kindcode = { source: 'vn', assembly: 's', object: 'obj' };
const kindwords = { source: 'a source (.vn)', assembly: 'an assembly text (.s)', object: 'an object file (.obj)' };
const slicetime = 8;      // milliseconds of running before the page takes input again
const drawtime = 100;     // milliseconds between two drawings of the machine during a run
const buildpause = 250;   // milliseconds after the last change before the program is built
const timelinetime = 1000; // milliseconds between two fetches of the timeline during a run
const helpedkey = 'vorn-studio:helped';

// The kind a file's name gives (its extension), or null for a name without one of the three.
function kindofname(name) {
  const m = /\.(vn|s|obj)$/.exec(name);
  return m ? m[1] : null;
}

// A task after the events waiting now: a message to ourselves, which is not slowed down as
// nested timers are.
const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = () => waiting.shift()?.();
function nexttask() {
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel.port2.postMessage(0);
  });
}

// A file offered for download.
function download(name, data) {
  const blob = new Blob([data], { type: 'application/octet-stream' });
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60 * 1000);
}

// Text whose characters are bytes (U+0000 to U+00FF, as the binding gives a build's output).
function bytesof(chars) { return Uint8Array.from(chars, (c) => c.charCodeAt(0)); }

class Studio {
  constructor(vorn) {
    this.vorn = vorn;
    setfacts(JSON.parse(vorn.facts()));
    makelanguages();
    this.name = null;       // the file shown
    this.kind = 'vn';
    this.states = new Map();  // name -> {state, kind}: each open file's editor, with its history
    this.result = null;
    this.state = null;
    this.previous = null;
    this.running = false;
    this.blocked = '';      // why the machine cannot run, when it cannot
    this.consoletext = '';
    this.notestext = '';
    this.transcript = '';   // the program's output and the machine's lines, in order, since the reset
    this.timings = {};
    this.timer = 0;
    this.store = new FileStore((text) => this.notice(text));

    const online = (pane) => (line) => this.link(pane, line);
    this.source = new Pane($('source'), { label: 'program text', readonly: false, kind: 'vn',
      onchange: (text) => this.changed(text), online: online('source'), explain: (line) => this.explainsource(line) });
    this.assembly = new Pane($('assembly'), { label: 'assembly text', readonly: true, kind: 's', online: online('assembly'),
      explain: (line) => this.explainat(this.asmlines?.get(line)?.[0]) });
    this.listing = new Pane($('listing'), { label: 'listing', readonly: true, kind: 's', online: online('listing'),
      explain: (line) => this.explainat(this.result?.listingAddresses?.[line - 1]) });
    for (const pane of [this.source, this.assembly, this.listing]) pane.onbreaks = () => this.showbreaks();
    this.who = new WhoPanel($('who'), vorn, (step) => this.travel('gotoStep', step));
    this.machine = new MachineView($('cores'), $('frames'), $('memory'), vorn, (target) => this.askwho(target));
    this.timeline = new Timeline($('timeline'), $('story'), vorn, (step) => this.travel('gotoStep', step));
    this.timelineat = 0;    // when the timeline was last fetched during a run
    this.showpane = layout($('workspace'), $('pane-tabs'));
    this.machinefacts();
    this.fillexamples();
    this.wire();
  }

  // The controls' bounds and first values, from the facts.
  machinefacts() {
    $('limit').value = String(facts.defaultLimit);
    $('limit').max = String(facts.largestLimit);
    $('address').max = String(facts.lastAddress);
    $('address').placeholder = `0 to ${facts.lastAddress}`;
  }

  // ---------------------------------------------------------------- files

  // The examples menu: grouped by topic, one line each.
  fillexamples() {
    const select = $('example');
    select.append(new Option('Examples…', ''));
    const groups = new Map();
    for (const e of examples) {
      if (!groups.has(e.group)) {
        const group = document.createElement('optgroup');
        group.label = e.group;
        groups.set(e.group, group);
        select.append(group);
      }
      const about = e.about.replace(/\s+/g, ' ').replace(/[`*]/g, '');
      const option = new Option(about ? `${e.file}: ${about.length > 70 ? `${about.slice(0, 69)}…` : about}` : e.file, e.file);
      option.title = about;
      groups.get(e.group).append(option);
    }
  }

  // Opens a new file with a text under a free name and shows it; gives the name it got.
  openfile(name, text) {
    const got = this.store.add(name, text);
    this.show(got);
    return got;
  }

  // Opens an example as a file of its own.
  openexample(file) {
    const e = examples.find((x) => x.file === file);
    return e ? this.openfile(e.file, e.text) : null;
  }

  // Shows a file in the editor and builds it.
  show(name) {
    const f = this.store.get(name);
    if (!f) return;
    if (this.name && this.name !== name && this.states.has(this.name)) this.states.set(this.name, { state: this.source.view.state, kind: this.source.kind });
    this.store.show(name);
    this.name = name;
    const kept = this.states.get(name);
    if (kept && kept.state.doc.toString() === f.text) {
      this.source.setstate(kept.state, kept.kind);
    } else {
      this.source.settext(f.text, kindofname(name) ?? 'vn', false);
      this.states.set(name, { state: this.source.view.state, kind: this.source.kind });
    }
    this.showfiles();
    this.build();
  }

  // The file tabs, the name field and the menu of closed files.
  showfiles() {
    const list = $('file-tabs');
    list.replaceChildren();
    for (const f of this.store.openfiles()) {
      const li = document.createElement('li');
      li.classList.toggle('current', f.name === this.name);
      const tab = document.createElement('button');
      tab.type = 'button';
      tab.className = 'file-tab';
      tab.textContent = f.name;
      tab.title = `Show ${f.name}`;
      if (f.name === this.name) tab.setAttribute('aria-current', 'true');
      tab.addEventListener('click', () => this.show(f.name));
      const close = document.createElement('button');
      close.type = 'button';
      close.className = 'close-file';
      close.textContent = '×';
      close.setAttribute('aria-label', `Close ${f.name}`);
      close.title = `Close ${f.name} (it stays kept: reopen it from the menu of closed files)`;
      close.addEventListener('click', () => this.closefile(f.name));
      li.append(tab, close);
      list.append(li);
    }
    $('file-name').value = this.name ?? '';
    const closed = this.store.closedfiles();
    const reopen = $('reopen');
    reopen.replaceChildren(new Option(`Closed files (${closed.length})…`, ''), ...closed.map((f) => new Option(f.name, f.name)));
    reopen.hidden = closed.length === 0;
  }

  // A change typed in the editor: kept, and built a moment later.
  changed(text) {
    if (this.name) this.store.settext(this.name, text);
    this.schedulebuild();
  }

  closefile(name) {
    this.store.close(name);
    this.states.delete(name);
    if (this.store.openfiles().length === 0) this.openfile('untitled.vn', '');
    else if (this.name === name) this.show(this.store.current);
    else this.showfiles();
  }

  // Deletes the file shown, once the user has said yes.
  deletefile() {
    const name = this.name;
    if (!name || !window.confirm(`Delete ${name}? It is removed from this browser and cannot be brought back.`)) return;
    this.store.remove(name);
    this.states.delete(name);
    this.name = null;
    if (this.store.openfiles().length === 0) this.openfile('untitled.vn', '');
    else this.show(this.store.current);
    this.status(`${name} deleted`);
  }

  // Renames the file shown to what the name field says; a name taken gets a suffix.
  rename(wanted) {
    const name = wanted.trim();
    if (!this.name || name === this.name) return;
    if (name === '' || /[/\\]/.test(name)) {
      $('file-name').value = this.name;
      this.status('a file name is not empty and holds no / or \\');
      return;
    }
    const entry = this.states.get(this.name);
    this.states.delete(this.name);
    const got = this.store.rename(this.name, name);
    this.name = got;
    if (entry) this.states.set(got, entry);
    if (got !== name) this.notice(`${name} is taken: the file is now ${got}.`);
    this.source.setkind(kindofname(got) ?? this.source.kind);
    this.showfiles();
    this.build();
  }

  // Files from disk (the picker, or dropped on the page), each opened as a file of its own.
  async openfromdisk(list) {
    for (const file of list) this.openfile(file.name, await file.text());
  }

  // Saves the program, or what is built from it, to disk.
  save(what) {
    $('save-menu').open = false;
    const r = this.result;
    if (what === 'source') return download(this.name, this.source.text());
    if (!r?.names[what]) return this.status(`a${what === 'object' ? 'n' : ''} ${what} is built only from a program that builds`);
    const data = { assembly: r.kind === 'source' ? r.assembly : null, object: r.object, listing: r.listing }[what];
    if (!data) return this.status(`${this.name} has no ${what} to save: ${r.ok ? 'it is one itself' : 'it did not build'}`);
    return download(r.names[what], bytesof(data));
  }

  // A message above the workspace that stays until closed (storage, links); '' takes it away.
  notice(text, savename) {
    $('notice').hidden = !text;
    $('notice-text').textContent = text;
    $('notice-save').hidden = !savename;
    if (savename) $('notice-save').textContent = `Save ${savename}`;
  }

  // The program a share link carries, opened as a new file under its name; a link that
  // cannot be read is said. The link leaves the address once read, so that a reload does not
  // open it again.
  openlink() {
    const link = readlink(window.location.hash);
    if (link === null) return false;
    history.replaceState(null, '', window.location.href.replace(/#.*$/, ''));
    if (link.error) {
      this.notice(`The link's program could not be read: ${link.error}.`);
      return false;
    }
    if (link.schedule !== null && !this.setschedule(link.schedule, link.seed)) {
      this.notice(`The link's schedule could not be read: ${link.schedule.slice(0, 40)} is alternate, random or replay:CORE:COUNT,….`);
    }
    const kind = kindcode[JSON.parse(this.vorn.build('shared', link.text)).kind];
    this.openfile(link.name ?? `shared${extensionof[kind]}`, link.text);
    if (this.blocked && link.schedule !== null) this.notice(`The link's schedule could not be read: ${this.blocked}.`);
    return true;
  }

  // Sets the schedule controls to a schedule's text (and a random one's seed); false for a
  // text that names no schedule of the menu's.
  setschedule(text, seed) {
    const replay = text.startsWith('replay:');
    const kind = replay ? 'replay' : text;
    if (![...$('schedule').options].some((o) => o.value === kind)) return false;
    $('schedule').value = kind;
    if (replay) $('replay').value = text.slice('replay:'.length);
    if (seed !== null) $('seed').value = seed;
    this.showschedule();
    return true;
  }

  // Shows the replay list's field only for the replay schedule.
  showschedule() {
    const replay = $('schedule').value === 'replay';
    $('replay').hidden = !replay;
    $('replay-label').hidden = !replay;
  }

  // ---------------------------------------------------------------- building

  // Builds a moment after the last change, so that typing is not held up.
  schedulebuild() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.build(), buildpause);
  }

  // Builds the shown file with the binding and loads it into a fresh machine.
  build() {
    clearTimeout(this.timer);
    this.running = false;
    const t0 = performance.now();
    const r = JSON.parse(this.vorn.build(this.name, this.source.text()));
    this.timings.build = performance.now() - t0;
    this.result = r;
    this.kind = kindcode[r.kind];
    $('kind').value = this.kind;
    this.source.setkind(this.kind);
    this.asmlines = new Map();  // assembly line -> its addresses
    for (const [a, line] of r.addresses) {
      if (!this.asmlines.has(line)) this.asmlines.set(line, []);
      this.asmlines.get(line).push(a);
    }
    this.assembly.settext(r.assembly, this.kind === 'obj' ? 'obj' : 's', true);
    this.listing.settext(r.listing, 's', true);
    $('assembly-title').textContent = this.kind === 'obj' ? 'Disassembly' : 'Assembly';
    this.problems = r.diagnostics.map((d) => this.withkindhint(d, r));
    this.showproblems();
    if (r.ok) {
      this.reset();
    } else {
      this.state = null;
      this.blocked = 'the program did not build';
      this.clearmachine();
      this.status(`${r.diagnostics[0]?.stage ?? 'build'} failed: ${r.diagnostics[0]?.message ?? ''}`);
    }
  }

  // A build's problem, with a word on Kind when the text looks like another kind than the
  // file's name gives it.
  withkindhint(d, r) {
    if (r.textKind === r.kind) return d;
    return { ...d, kindhint: `This text looks like ${kindwords[r.textKind]}, but ${this.name} is read as ${kindwords[r.kind]}: choose that Kind above, or rename the file.` };
  }

  // The problems of the build and of the run: at their lines in the editors (underlined, a
  // marker in the gutter, the words on hover) and in the list beside the output, each as vorn
  // prints it with the line the program itself printed. An assembly message about compiled
  // code stands in the assembly too, at the line vornax read.
  showproblems() {
    const r = this.result;
    const fault = this.state?.fault ? [{ ...this.state.fault.diagnostic, severity: 'error' }] : [];
    const findings = this.state?.findings ?? [];  // the run's watch's, up to the step the run stands at
    const warnings = (r?.warnings ?? []).map((w) => ({ ...w }));
    const all = [...this.problems, ...fault, ...findings, ...warnings];
    this.source.diagnose(all.filter((d) => d.stage !== 'load' && !(d.stage === 'run' && this.kind === 'obj')));
    this.assembly.diagnose(this.problems.filter((d) => d.stage === 'assemble').map((d) =>
      (this.kind === 'vn' ? { ...d, line: d.asmLine, column: d.asmColumn ?? 0 } : d)));
    const said = { compile: 'compile', assemble: 'vornax', load: 'vornsim', run: 'vornsim' };
    const list = $('problems');
    list.replaceChildren();
    for (const d of all) {
      const li = document.createElement('li');
      li.className = d.severity === 'warning' ? 'warning' : 'error';
      const item = document.createElement('button');
      item.type = 'button';
      item.className = 'problem';
      item.title = d.line ? `Go to line ${d.line}` : 'This problem belongs to no line';
      const text = document.createElement('pre');
      text.textContent = d.text.replace(/\n$/, '');
      item.append(text);
      if (d.printed) {
        const printed = document.createElement('p');
        printed.className = 'printed';
        printed.textContent = `${said[d.stage]} printed: ${d.printed}`;
        item.append(printed);
      }
      if (d.kindhint) {
        const hint = document.createElement('p');
        hint.className = 'kind-hint';
        hint.textContent = d.kindhint;
        item.append(hint);
      }
      item.addEventListener('click', () => this.gotoline(d.line, d.column));
      li.append(item);
      list.append(li);
    }
    $('problem-count').textContent = all.length ? `(${all.length})` : '';
  }

  // Puts the cursor on a line of the program and the focus in the editor.
  gotoline(line, column = 0) {
    if (!line) return;
    this.showpane('program-pane');
    const view = this.source.view;
    if (line > view.state.doc.lines) return;
    const at = view.state.doc.line(line);
    view.dispatch({ selection: { anchor: Math.min(at.to, at.from + column) }, scrollIntoView: true });
    view.focus();
  }

  // ---------------------------------------------------------------- the machine

  // The run's options; a limit that is no whole number is the default one. The seed goes as
  // its digits: a number of JavaScript holds only 53 of its 64 bits.
  options() {
    const limit = Number($('limit').value);
    const kind = $('schedule').value;
    return { limit: $('limit').value !== '' && Number.isInteger(limit) && limit >= 0 ? limit : facts.defaultLimit,
      schedule: kind === 'replay' ? `replay:${$('replay').value.trim()}` : kind, seed: $('seed').value.trim() };
  }

  // Loads the built program afresh with the options of the controls.
  reset() {
    this.running = false;
    if (!this.result?.ok) return;
    const st = JSON.parse(this.vorn.reset(JSON.stringify(this.options())));
    this.consoletext = '';
    this.notestext = '';
    this.transcript = '';
    if (st.error) {
      this.blocked = st.error;
      this.state = null;
      this.clearmachine();
      this.status(st.error);
      return;
    }
    this.blocked = '';
    this.previous = null;
    this.state = null;
    this.timeline.clear();
    this.who.clear();
    this.take(st);
    this.showproblems();
    this.render();
  }

  // Keeps what a machine call printed and the state it gave; `travelled` when the call went
  // to a step of the run's past (or forward to one) rather than running on. A run that went
  // back hands over all it printed up to there, in place of what the page held.
  take(st, travelled = false) {
    this.previous = this.state ?? st;
    this.state = st;
    this.travelled = travelled;
    if (st.rewound) {
      this.consoletext = '';
      this.notestext = '';
      this.transcript = '';
    }
    this.consoletext += st.output;
    this.notestext += st.notes;
    this.transcript += st.transcript;
    // A step that found something, or one back before a finding, shows the problems anew.
    if ((st.findings?.length ?? 0) !== (this.previous.findings?.length ?? 0)) this.showproblems();
  }

  // Whether the run has ended (or there is none).
  over() { return !this.state || ['stopped', 'limit', 'fault', 'none'].includes(this.state.outcome); }

  // Whether the machine can be stepped now.
  canstep() { return !this.running && !this.over() && !this.blocked; }

  // Runs one instruction.
  step() {
    if (!this.canstep()) return;
    this.take(JSON.parse(this.vorn.step(1)));
    this.render(true);
  }

  // Runs the chosen core by statements: 'stepLine' (into calls), 'stepOver' or 'stepOut'.
  stepby(call) {
    if (!this.canstep()) return;
    const st = JSON.parse(this.vorn[call](this.core(), this.breakpoints()));
    if (st.error) {
      this.status(st.error);
      return;
    }
    this.take(st);
    this.render(true);
  }

  // Runs in slices of about slicetime milliseconds, with a task between them in which the
  // page handles input; at breakpoints only when asked.
  async run(withbreaks) {
    if (!this.canstep()) return;
    this.running = true;
    this.render();
    const breaks = withbreaks ? this.breakpoints() : '{}';
    let slice = 1000;
    let drawn = performance.now();
    try {
      while (this.running) {
        const t0 = performance.now();
        do {
          const t = performance.now();
          this.take(JSON.parse(this.vorn.run(slice, breaks)));
          if (performance.now() - t < slicetime / 4) slice = Math.min(slice * 2, 1 << 22);
        } while (this.state.outcome === 'paused' && performance.now() - t0 < slicetime);
        if (this.state.outcome !== 'paused') break;
        if (performance.now() - drawn > drawtime) {
          this.render(true);
          drawn = performance.now();
        }
        await nexttask();
      }
    } finally {
      this.running = false;
      this.showproblems();
      this.render(true);
    }
  }

  // Ends the run after its current slice.
  pause() { this.running = false; }

  // Whether the run can be gone back in (or to a step of): loaded, and not running.
  cantravel() { return !this.running && !this.blocked && !!this.state && this.state.outcome !== 'none'; }

  // Goes to a step of the run by the engine: stepBack(core, or -1 for the run's last
  // instruction), backLine(core), reverseContinue(breakpoints) or gotoStep(n).
  travel(call, ...args) {
    if (!this.cantravel()) return;
    const st = JSON.parse(this.vorn[call](...args));
    if (st.error) {
      this.status(st.error);
      return;
    }
    this.take(st, true);
    this.showproblems();
    this.render(true);
  }

  // Travels to the step typed in the step field.
  gotostep() {
    const text = $('goto-step').value.trim();
    const n = Number(text);
    if (text === '' || !Number.isInteger(n) || n < 0) {
      this.status('a step is a whole number from 0 on');
      return;
    }
    if (n !== this.state?.step) this.travel('gotoStep', n);
  }

  // ---------------------------------------------------------------- the machine explained

  // Asks who wrote a register, a local or memory words, and shows it in the machine pane.
  askwho(target) {
    if (!this.state || this.state.outcome === 'none') return;
    this.showpane('machine-pane');
    this.who.ask(target);
  }

  // Asks who wrote the thing named in the who field.
  askwhonamed() {
    const text = $('who-name').value;
    if (!this.state || this.state.outcome === 'none' || !text.trim()) return;
    this.who.ask({ core: this.core(), named: text.trim() });
  }

  // What the instruction at an address does, for the hover of the assembly and the listing:
  // with the values of the step a core makes there next, or of the last step that ran it.
  explainat(address) {
    if (address === undefined || !this.state || this.state.outcome === 'none' || this.running) return null;
    const e = JSON.parse(this.vorn.explain(address));
    if (!e.text) return null;
    const when = { next: `core ${e.core} runs it next, at step ${e.step}:`, last: `it last ran at step ${e.step}, on core ${e.core}:`,
      none: 'it has not run yet:' }[e.values];
    return [`${address}: ${e.instruction}`, when, e.text].join('\n');
  }

  // What a line of the program became, for the hover of the program: a source's line its
  // instructions and its locals' registers; an assembly program's line is its instruction.
  explainsource(line) {
    if (!this.result?.ok || this.running) return null;
    if (this.kind === 's') return this.explainat(this.asmlines?.get(line)?.[0]);
    if (this.kind !== 'vn') return null;
    return JSON.parse(this.vorn.explainLine(line)).text.replace(/\n$/, '') || null;
  }

  // The core chosen in the machine panel.
  core() { return Number($('core').value); }

  // The addresses of the breakpoints on lines of the assembly and the listing.
  breakaddresses() {
    const addrs = new Set();
    for (const line of this.assembly.breaks()) for (const a of this.asmlines?.get(line) ?? []) addrs.add(a);
    const listed = this.result?.listingAddresses ?? [];
    for (const line of this.listing.breaks()) if (listed[line - 1] !== undefined) addrs.add(listed[line - 1]);
    return addrs;
  }

  // Every breakpoint, as the binding takes them: the addresses of the assembly's and the
  // listing's, and the program's own lines, which the engine finds through its code index.
  breakpoints() {
    const lines = this.result?.sourceLines ? [...this.source.breaks()] : [];
    return JSON.stringify({ addresses: [...this.breakaddresses()], lines });
  }

  // Says on the run-to-breakpoint control how many breakpoints it stops at.
  showbreaks() {
    const n = this.breakaddresses().size + (this.result?.sourceLines ? this.source.breaks().size : 0);
    $('continue').title = `Run to the next breakpoint (F8): ${n} breakpoint${n === 1 ? '' : 's'} set`;
  }

  // ---------------------------------------------------------------- showing it

  // Shows the state in every pane; `follow` scrolls to the line of the chosen core (or of
  // the core at a breakpoint, or where the run ended).
  render(follow) {
    const st = this.state;
    this.controls();
    if (!st) return;
    this.machine.update(st, this.previous, this.core(), this.running, this.over(), this.travelled);
    this.showtravel(st);
    this.machine.showframes(this.core(), st.outcome !== 'none');
    this.showmemory();
    const out = $('console');
    const notes = $('notes');
    if (out.textContent.length !== this.consoletext.length || notes.textContent.length !== this.notestext.length) {
      out.textContent = this.consoletext;
      notes.textContent = this.notestext;
      out.parentElement.scrollTop = out.parentElement.scrollHeight;  // the latest output in sight
    }
    $('cut').hidden = !st.cut;
    if (st.cut) {
      $('cut').textContent = `Output cut: the page keeps the first ${facts.outputKept} bytes a run prints, and this run has printed ${st.printed}.`;
    }
    const marks = { source: [[], [], [], []], assembly: [[], [], [], []], listing: [[], [], [], []] };
    const listed = this.result.listingAddresses ?? [];
    const over = this.over();
    st.cores.forEach((c, n) => {
      if (st.outcome === 'fault') return;  // after an error only its line is marked
      const live = c.active && !over;
      const [sline, aline, pc] = live ? [c.sourceLine, c.asmLine, c.pc] : [c.lastSourceLine, c.lastAsmLine, c.lastPc];
      if (!live && c.icount === 0) return;
      const slot = live ? n : n + 2;
      if (sline) marks.source[slot].push(sline);
      if (aline) marks.assembly[slot].push(aline);
      listed.forEach((a, k) => { if (a === pc) marks.listing[slot].push(k + 1); });
    });
    const f = st.fault;
    const lineclasses = (m, fault) => ({ pc0: m[0], pc1: m[1], end0: m[2], end1: m[3], fault });
    this.source.markall(lineclasses(marks.source, f?.sourceLine ? [f.sourceLine] : []));
    this.assembly.markall(lineclasses(marks.assembly, f?.asmLine ? [f.asmLine] : []));
    this.listing.markall(lineclasses(marks.listing, []));
    if (follow) {
      const n = st.breakpoint?.core ?? (over && st.cores[this.core()].icount === 0 ? 0 : this.core());
      const [sline, aline] = f ? [f.sourceLine, f.asmLine] : [(over ? marks.source[n + 2] : marks.source[n])[0], (over ? marks.assembly[n + 2] : marks.assembly[n])[0]];
      if (aline) this.assembly.reveal(aline);
      if (sline) this.source.reveal(sline);
      const pc = f ? f.address : over ? st.cores[n].lastPc : st.cores[n].pc;
      const entry = listed.lastIndexOf(pc);
      if (entry >= 0) this.listing.reveal(entry + 1);
    }
    this.status(this.describe(st));
    document.body.dataset.outcome = this.running ? 'running' : st.outcome;
  }

  // The step field and the timeline: during a run the timeline is fetched again only now and
  // then, since it spans the whole run.
  showtravel(st) {
    const field = $('goto-step');
    if (document.activeElement !== field) field.value = String(st.step);
    $('step-of').textContent = `of ${st.furthest}`;
    const now = performance.now();
    const refetch = !this.running || now - this.timelineat > timelinetime;
    if (refetch) this.timelineat = now;
    this.timeline.update(st, refetch);
  }

  // Empties the machine's panes and the program's marks: no program is loaded.
  clearmachine() {
    this.machine.clear();
    this.timeline.clear();
    this.who.clear();
    $('goto-step').value = '';
    $('step-of').textContent = '';
    $('console').textContent = '';
    $('notes').textContent = '';
    $('cut').hidden = true;
    const none = { pc0: [], pc1: [], end0: [], end1: [], fault: [] };
    for (const pane of [this.source, this.assembly, this.listing]) pane.markall(none);
    document.body.dataset.outcome = 'none';
    this.controls();
  }

  // Shows memory, with the words from the address typed in, if any.
  showmemory() {
    const text = $('address').value.trim();
    const address = text === '' ? undefined : Number(text);
    this.machine.showmemory(this.state, this.result?.globals ?? [], this.core(), address);
  }

  // The run report: the run's standing in the words of the table, with its details.
  describe(st) {
    const key = this.running ? 'running' : st.outcome;
    const words = this.running ? standingwords('live', 'running') : st.words;
    const icounts = st.cores.map((c) => c.icount).join(' + ');
    switch (key) {
      case 'ready': return st.schedule === 'random' ? `${words}: random schedule with seed ${st.seed}`
        : st.schedule.startsWith('replay:') ? `${words}: replay schedule ${st.schedule.slice('replay:'.length)}` : words;
      case 'running': return `${words}: ${icounts} instructions`;
      case 'paused': return `${words} after ${icounts} instructions`;
      case 'breakpoint': {
        const c = st.cores[st.breakpoint.core];
        return `${words}: core ${st.breakpoint.core} at ${st.breakpoint.address}${c.sourceLine ? `, line ${c.sourceLine}` : ''}`;
      }
      case 'stopped': return `${words} after ${icounts} instructions`;
      case 'limit': return `${words}: the instruction limit ${st.limit} ended the run after ${icounts} instructions`;
      case 'fault': {
        const f = st.fault;
        const where = f.sourceLine ? `, line ${f.sourceLine}` : f.asmLine ? `, assembly line ${f.asmLine}` : '';
        return `${words}: ${f.message} at ${f.address} (core ${f.core}${where})`;
      }
      default: return words;
    }
  }

  // Sets the run report's line.
  status(text) { $('status').textContent = text; }

  // Which controls can act now. They stay focusable when they cannot (aria-disabled), so
  // that moving through the page by keyboard always reaches all of them.
  controls() {
    const can = this.canstep();
    for (const id of ['step', 'step-line', 'step-over', 'step-out', 'continue', 'run']) enable(id, can);
    enable('pause', this.running);
    const back = this.cantravel() && this.state.step > 0;
    for (const id of ['step-back', 'core-back', 'back-line', 'reverse-continue']) enable(id, back);
  }

  // Lights up the lines that belong together: a program line, its assembly lines and their
  // listing entries, from whichever pane the pointer or the cursor is in.
  link(pane, line) {
    const r = this.result;
    const source = new Set();
    const asm = new Set();
    if (line !== null && r) {
      const sl = r.sourceLines;
      if (pane === 'source') {
        source.add(line);
        sl?.forEach((s, k) => { if (s === line) asm.add(k + 1); });
      } else {
        const a = pane === 'assembly' ? line : r.listingLines[line - 1];
        if (a) asm.add(a);
        if (sl && a && sl[a - 1]) source.add(sl[a - 1]);
      }
    }
    const listing = new Set();
    r?.listingLines.forEach((a, k) => { if (asm.has(a)) listing.add(k + 1); });
    if (pane === 'listing' && line !== null) listing.add(line);
    this.source.markall({ link: source });
    this.assembly.markall({ link: asm });
    this.listing.markall({ link: listing });
  }

  // ---------------------------------------------------------------- controls

  // Puts the program and its name into the page's address and copies it; a link longer than
  // browsers open is not made: the file is offered for download instead.
  share() {
    const link = sharelink(window.location, this.source.text(), this.name, { text: this.options().schedule, seed: this.options().seed });
    if (link.length > linkmax) {
      const kb = Math.ceil(link.length / 1024);
      this.notice(`The share link of ${this.name} would be ${kb} KB long, more than browsers open (${linkmax / 1024} KB): save the file and hand it out instead.`, this.name);
      this.status('share link too long');
      return;
    }
    try {
      history.replaceState(null, '', link);
    } catch { /* the address stays; the link is still copied */ }
    navigator.clipboard?.writeText(link).then(() => this.status('share link copied'), () => this.status('share link in the address: copy it from there'));
    this.sharedlink = link;
  }

  // Opens or closes the how-to-use panel; it opens by itself on the first visit.
  help(open) {
    const dialog = $('help');
    if (open) {
      if (!dialog.open) dialog.showModal();
    } else {
      dialog.close();
    }
  }

  // Connects the controls, the address's fragment, dropped files and the keys.
  wire() {
    $('new-file').addEventListener('click', () => this.openfile('untitled.vn', ''));
    $('open-file').addEventListener('click', () => $('file-picker').click());
    $('file-picker').addEventListener('change', (e) => {
      this.openfromdisk([...e.target.files]);
      e.target.value = '';
    });
    $('example').addEventListener('change', (e) => {
      if (e.target.value) this.openexample(e.target.value);
      e.target.value = '';
    });
    $('reopen').addEventListener('change', (e) => { if (e.target.value) this.show(e.target.value); });
    $('file-name').addEventListener('change', (e) => this.rename(e.target.value));
    $('file-name').addEventListener('keydown', (e) => { if (e.key === 'Enter') this.rename(e.target.value); });
    $('kind').addEventListener('change', (e) => {
      const base = this.name.replace(/\.(vn|s|obj)$/, '');
      this.rename(base + extensionof[e.target.value]);
    });
    $('delete-file').addEventListener('click', () => this.deletefile());
    for (const what of ['source', 'assembly', 'object', 'listing']) $(`save-${what}`).addEventListener('click', () => this.save(what));
    $('share').addEventListener('click', () => this.share());
    $('help-button').addEventListener('click', () => this.help(true));
    $('help').addEventListener('close', () => { try { window.localStorage.setItem(helpedkey, 'yes'); } catch { /* said elsewhere */ } });
    $('notice-close').addEventListener('click', () => this.notice(''));
    $('notice-save').addEventListener('click', () => this.save('source'));
    onpress('step', () => this.step());
    onpress('step-line', () => this.stepby('stepLine'));
    onpress('step-over', () => this.stepby('stepOver'));
    onpress('step-out', () => this.stepby('stepOut'));
    onpress('run', () => this.run(false));
    onpress('continue', () => this.run(true));
    onpress('pause', () => this.pause());
    onpress('step-back', () => this.travel('stepBack', -1));
    onpress('core-back', () => this.travel('stepBack', this.core()));
    onpress('back-line', () => this.travel('backLine', this.core()));
    onpress('reverse-continue', () => this.travel('reverseContinue', this.breakpoints()));
    $('goto-step').addEventListener('keydown', (e) => { if (e.key === 'Enter') this.gotostep(); });
    $('goto-step').addEventListener('change', () => this.gotostep());
    $('who-name').addEventListener('keydown', (e) => { if (e.key === 'Enter') this.askwhonamed(); });
    $('reset').addEventListener('click', () => { this.reset(); if (this.result && !this.result.ok) this.build(); });
    for (const id of ['limit', 'seed', 'replay']) $(id).addEventListener('change', () => this.reset());
    $('schedule').addEventListener('change', () => {
      this.showschedule();
      if ($('schedule').value !== 'replay' || $('replay').value.trim()) this.reset();
      else $('replay').focus();
    });
    $('core').addEventListener('change', () => this.render());
    $('address').addEventListener('input', () => { if (this.state) this.showmemory(); });
    window.addEventListener('hashchange', () => this.openlink());
    window.addEventListener('pagehide', () => this.store.flush());
    document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') this.store.flush(); });
    document.addEventListener('dragover', (e) => { if (e.dataTransfer?.types.includes('Files')) e.preventDefault(); });
    document.addEventListener('drop', (e) => {
      if (!e.dataTransfer?.files.length) return;
      e.preventDefault();
      this.openfromdisk([...e.dataTransfer.files]);
    });
    const keys = {
      F10: () => this.step(), F11: () => this.stepby('stepLine'), 'Shift+F11': () => this.stepby('stepOut'),
      F7: () => this.stepby('stepOver'), F5: () => this.run(false), F8: () => this.run(true),
      F6: () => this.pause(), Pause: () => this.pause(), F1: () => this.help(true),
      'Alt+n': () => this.openfile('untitled.vn', ''), 'Alt+o': () => $('file-picker').click(),
      'Alt+s': () => { $('save-menu').open = !$('save-menu').open; $('save-menu').querySelector('summary').focus(); },
      'Alt+l': () => this.share(), 'Alt+r': () => this.reset(),
      'Alt+b': () => this.travel('stepBack', -1), 'Alt+Shift+b': () => this.travel('stepBack', this.core()),
      'Alt+k': () => this.travel('backLine', this.core()), 'Shift+F8': () => this.travel('reverseContinue', this.breakpoints()),
      'Alt+g': () => $('goto-step').focus(), 'Alt+t': () => $('timeline').focus(), 'Alt+w': () => { this.showpane('machine-pane'); $('who-name').focus(); },
    };
    document.addEventListener('keydown', (e) => {
      if (e.ctrlKey || e.metaKey) return;
      const name = `${e.altKey ? 'Alt+' : ''}${e.shiftKey ? 'Shift+' : ''}${e.key.length === 1 ? e.key.toLowerCase() : e.key}`;
      const action = keys[name];
      if (!action) return;
      e.preventDefault();
      action();
    });
  }

  // The files of the last visit, or the first example; then a share link in the address.
  start() {
    if (this.store.restore()) this.show(this.store.current ?? this.store.openfiles()[0].name);
    const linked = this.openlink();
    if (!this.name) this.openexample(examples[0].file);
    let helped = 'yes';
    try { helped = window.localStorage.getItem(helpedkey); } catch { /* storage blocked: said */ }
    if (!helped && !linked) this.help(true);
  }
}

// Loads the WebAssembly, then the files.
async function start() {
  const vorn = await createVorn();
  const studio = new Studio(vorn);
  window.studio = studio;  // for the browser tests and the curious
  studio.start();
  document.body.dataset.ready = 'yes';
}

start().catch((e) => {
  document.body.dataset.ready = 'failed';
  $('status').textContent = `The studio could not start: ${e.message}`;
});
