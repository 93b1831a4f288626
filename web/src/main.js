// The studio page: the program in an editor, built on each change by the binding (the three
// programs' libraries in WebAssembly), its assembly and listing linked to it line by line,
// and the machine run by step, by line or in slices that leave the page answering input.
import examples from 'vorn-examples';
import { Pane } from './editors.js';
import { kindoftext } from './lang.js';
import { sourceoflocation, sharelink } from './share.js';
import { MachineView } from './machine.js';

const $ = (id) => document.getElementById(id);

// Makes a control able to act, or not.
function enable(id, on) { $(id).setAttribute('aria-disabled', on ? 'false' : 'true'); }

// Calls action when the button is clicked while it is enabled.
function onpress(id, action) {
  $(id).addEventListener('click', () => { if ($(id).getAttribute('aria-disabled') !== 'true') action(); });
}
const extensionof = { vn: '.vn', s: '.s', obj: '.obj' };
const consolemax = 200000;  // characters of output kept on screen
const slicetime = 8;        // milliseconds of running before the page takes input again
const drawtime = 100;       // milliseconds between two drawings of the machine during a run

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

class Studio {
  constructor(vorn) {
    this.vorn = vorn;
    this.kind = 'vn';
    this.name = 'program.vn';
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

    const online = (pane) => (line) => this.link(pane, line);
    this.source = new Pane($('source'), { label: 'program text', readonly: false, kind: 'vn',
      onchange: () => this.schedulebuild(), online: online('source') });
    this.assembly = new Pane($('assembly'), { label: 'assembly text', readonly: true, kind: 's', online: online('assembly') });
    this.listing = new Pane($('listing'), { label: 'listing', readonly: true, kind: 's', online: online('listing') });
    for (const pane of [this.source, this.assembly, this.listing]) pane.onbreaks = () => this.showbreaks();
    this.machine = new MachineView($('cores'), $('memory'), vorn);
    this.fillexamples();
    this.wire();
  }

  // ---------------------------------------------------------------- programs

  fillexamples() {
    const select = $('example');
    select.append(new Option('(your own program)', ''));
    const groups = new Map();
    for (const e of examples) {
      if (!groups.has(e.group)) {
        const group = document.createElement('optgroup');
        group.label = e.group;
        groups.set(e.group, group);
        select.append(group);
      }
      const option = new Option(e.file, e.file);
      option.title = e.about;
      groups.get(e.group).append(option);
    }
  }

  // Puts a program into the editor and builds it at once.
  load(text, name) {
    this.kind = /\.s$/.test(name) ? 's' : /\.obj$/.test(name) ? 'obj' : 'vn';
    this.name = name;
    $('kind').value = this.kind;
    const example = examples.find((e) => e.file === name);
    $('example').value = example ? name : '';
    $('program-name').textContent = name;
    $('program-name').title = example?.about ?? '';
    this.source.settext(text, this.kind, false);
    this.build();
  }

  // Puts an example of the menu into the editor.
  loadexample(file) {
    const e = examples.find((x) => x.file === file);
    if (e) this.load(e.text, e.file);
  }

  // Builds a moment after the last change, so that typing is not held up.
  schedulebuild() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.build(), 250);
  }

  // Builds the editor's program with the binding and loads it into a fresh machine.
  build() {
    clearTimeout(this.timer);
    this.running = false;
    const t0 = performance.now();
    const r = JSON.parse(this.vorn.build(this.name, this.source.text()));
    this.timings.build = performance.now() - t0;
    this.result = r;
    this.asmlines = new Map();  // assembly line -> its addresses
    for (const [a, line] of r.addresses) {
      if (!this.asmlines.has(line)) this.asmlines.set(line, []);
      this.asmlines.get(line).push(a);
    }
    this.listingaddr = r.listing.split('\n').map((l) => { const m = /^(\d+): /.exec(l); return m ? Number(m[1]) : -1; });
    this.assembly.settext(r.assembly, this.kind === 'obj' ? 'obj' : 's', true);
    this.listing.settext(r.listing, 's', true);
    $('assembly-title').textContent = this.kind === 'obj' ? 'Disassembly' : 'Assembly';

    // A message stands in the program where the mistake is; an assembly message about
    // compiled code in the assembly too, at the line vornax read.
    this.source.diagnose(r.diagnostics.filter((d) => d.stage !== 'load'));
    this.assembly.diagnose(r.diagnostics.filter((d) => d.stage === 'assemble').map((d) =>
      (this.kind === 'vn' ? { ...d, line: d.asmLine, column: d.asmColumn ?? 0 } : d)));
    this.warnings = r.diagnostics.filter((d) => d.stage === 'check');
    this.showdiagnostics(r.diagnostics);
    if (r.ok) {
      this.reset();
    } else {
      this.state = null;
      this.blocked = 'the program did not build';
      this.clearmachine();
      this.status(`${r.diagnostics[0]?.stage ?? 'build'} failed`);
    }
  }

  // The messages of a build (the checks' warnings, a failed stage), a run-time error and what
  // the watch of the run found: each as vorn prints it (in plain words, the line with a caret
  // under the place, what to do), and the line the stage itself printed, if any.
  showdiagnostics(list) {
    const box = $('messages');
    box.replaceChildren();
    const said = { compile: 'compile', assemble: 'vornax', load: 'vornsim', run: 'vornsim' };
    for (const d of list) {
      const item = document.createElement('div');
      item.className = `diagnostic ${d.severity}`;
      const text = document.createElement('pre');
      text.textContent = d.text.replace(/\n$/, '');
      item.append(text);
      if (said[d.stage]) {
        const printed = document.createElement('p');
        printed.className = 'printed';
        printed.textContent = `${said[d.stage]} printed: ${d.printed}`;
        item.append(printed);
      }
      box.append(item);
    }
  }

  // ---------------------------------------------------------------- the machine

  // The run's options; a limit that is no whole number is vornsim's. The seed goes as its
  // digits: a number of JavaScript holds only 53 of its 64 bits.
  options() {
    const limit = Number($('limit').value);
    return { limit: $('limit').value !== '' && Number.isInteger(limit) && limit >= 0 ? limit : 10000,
      schedule: $('schedule').value, seed: $('seed').value.trim() };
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
    this.shownfault = null;
    this.showdiagnostics(this.warnings ?? []);
    this.take(st);
    this.render();
  }

  // Keeps what a machine call printed and the state it gave.
  take(st) {
    this.previous = this.state ?? st;
    this.state = st;
    this.consoletext += st.output;
    if (this.consoletext.length > consolemax) this.consoletext = this.consoletext.slice(-consolemax);
    this.notestext += st.notes;
    this.transcript += st.transcript;
  }

  // Whether the run has ended (or there is none).
  over() { return !this.state || ['stopped', 'limit', 'fault', 'none'].includes(this.state.outcome); }

  // Runs one instruction.
  step() {
    if (this.running || this.over() || this.blocked) return;
    this.take(JSON.parse(this.vorn.step(1)));
    this.render(true);
  }

  // Runs to the next line of the program on the chosen core.
  stepline() {
    if (this.running || this.over() || this.blocked) return;
    const st = JSON.parse(this.vorn.stepLine(this.core(), this.breakpoints()));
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
    if (this.running || this.over() || this.blocked) return;
    this.running = true;
    this.controls();
    this.status('running');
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
      this.render(true);
    }
  }

  // Ends the run after its current slice.
  pause() { this.running = false; }

  // The core chosen in the machine panel.
  core() { return Number($('core').value); }

  // The addresses of the breakpoints on lines of the assembly and the listing.
  breakaddresses() {
    const addrs = new Set();
    for (const line of this.assembly.breaks()) for (const a of this.asmlines?.get(line) ?? []) addrs.add(a);
    for (const line of this.listing.breaks()) if (this.listingaddr?.[line - 1] >= 0) addrs.add(this.listingaddr[line - 1]);
    return addrs;
  }

  // Every breakpoint, as the binding takes them: the addresses of the assembly's and the
  // listing's, and the program's own lines, which the binding finds through its line maps.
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

  // Shows the state in every pane; `follow` scrolls to the chosen core's line.
  render(follow) {
    const st = this.state;
    this.controls();
    if (!st) return;
    this.machine.update(st, this.previous, this.core());
    this.showmemory();
    $('console').textContent = this.consoletext;
    $('notes').textContent = this.notestext;
    const pcs = [[], []];
    const asmpcs = [[], []];
    const listpcs = [[], []];
    st.cores.forEach((c, n) => {
      if (!c.active || st.outcome === 'fault') return;  // after an error only its line is marked
      if (c.sourceLine) pcs[n].push(c.sourceLine);
      if (c.asmLine) asmpcs[n].push(c.asmLine);
      this.listingaddr.forEach((a, k) => { if (a === c.pc) listpcs[n].push(k + 1); });
    });
    const f = st.fault;
    const shown = [...(this.warnings ?? []), ...(st.findings ?? []), ...(f ? [f.diagnostic] : [])];
    const said = shown.map((d) => d.text).join('');
    if ((f || st.findings?.length) && this.shownfault !== said) {
      this.shownfault = said;
      this.showdiagnostics(shown);
    }
    this.source.markall({ pc0: pcs[0], pc1: pcs[1], fault: f?.sourceLine ? [f.sourceLine] : [] });
    this.assembly.markall({ pc0: asmpcs[0], pc1: asmpcs[1], fault: f?.asmLine ? [f.asmLine] : [] });
    this.listing.markall({ pc0: listpcs[0], pc1: listpcs[1] });
    if (follow) {
      const c = st.cores[st.breakpoint?.core ?? this.core()];
      if (c.asmLine) this.assembly.reveal(c.asmLine);
      if (c.sourceLine) this.source.reveal(c.sourceLine);
      const entry = this.listingaddr.lastIndexOf(c.pc);
      if (entry >= 0) this.listing.reveal(entry + 1);
    }
    this.status(this.describe(st));
    document.body.dataset.outcome = this.running ? 'running' : st.outcome;
  }

  // Empties the machine's panes and the program's marks: no program is loaded.
  clearmachine() {
    this.machine.clear();
    $('console').textContent = '';
    $('notes').textContent = '';
    for (const pane of [this.source, this.assembly, this.listing]) pane.markall({ pc0: [], pc1: [], fault: [] });
    document.body.dataset.outcome = 'none';
    this.controls();
  }

  // Shows memory, with the words from the address typed in, if any.
  showmemory() {
    const text = $('address').value.trim();
    const address = text === '' ? undefined : Number(text);
    this.machine.showmemory(this.state, this.result?.globals ?? [], this.core(), address);
  }

  // What the status line says about a state.
  describe(st) {
    const icounts = st.cores.map((c) => c.icount).join(' + ');
    switch (st.outcome) {
      case 'ready': return st.schedule === 'random' ? `ready: core 0 at 100, random schedule with seed ${st.seed}` : 'ready: core 0 at 100';
      case 'paused': return this.running ? `running: ${icounts} instructions` : `paused after ${icounts} instructions`;
      case 'breakpoint': return `breakpoint: core ${st.breakpoint.core} at ${st.breakpoint.address}`;
      case 'stopped': return `stopped after ${icounts} instructions`;
      case 'limit': return `instruction limit ${st.limit} reached: ${icounts} instructions`;
      case 'fault': {
        const f = st.fault;
        const where = f.sourceLine ? `, line ${f.sourceLine}` : f.asmLine ? `, assembly line ${f.asmLine}` : '';
        return `error: ${f.message} at ${f.address} (core ${f.core}${where})`;
      }
      default: return st.outcome;
    }
  }

  // Sets the status line.
  status(text) { $('status').textContent = text; }

  // Which controls can act now. They stay focusable when they cannot (aria-disabled), so
  // that moving through the page by keyboard always reaches all of them.
  controls() {
    const can = !this.running && !this.over() && !this.blocked;
    for (const id of ['step', 'step-line', 'continue', 'run']) enable(id, can);
    enable('pause', this.running);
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

  share() {
    const link = sharelink(window.location, this.source.text());
    try {
      history.replaceState(null, '', link);
    } catch {
      this.ignorehash = true;
      window.location.hash = link.slice(link.indexOf('#'));
    }
    const field = $('share-link');
    field.hidden = false;
    field.value = link;
    field.focus();
    field.select();
    navigator.clipboard?.writeText(link).then(() => this.status('share link copied'), () => this.status('share link ready to copy'));
  }

  // Connects the controls, the address's fragment and the keys.
  wire() {
    $('example').addEventListener('change', (e) => { if (e.target.value) this.loadexample(e.target.value); });
    $('kind').addEventListener('change', (e) => {
      this.kind = e.target.value;
      this.name = this.name.replace(/(\.[a-z]+)?$/, extensionof[this.kind]);
      $('program-name').textContent = this.name;
      this.source.setkind(this.kind);
      this.build();
    });
    $('share').addEventListener('click', () => this.share());
    onpress('step', () => this.step());
    onpress('step-line', () => this.stepline());
    onpress('run', () => this.run(false));
    onpress('continue', () => this.run(true));
    onpress('pause', () => this.pause());
    $('reset').addEventListener('click', () => this.reset());
    for (const id of ['limit', 'schedule', 'seed']) $(id).addEventListener('change', () => this.reset());
    $('core').addEventListener('change', () => this.render());
    $('address').addEventListener('input', () => { if (this.state) this.showmemory(); });
    window.addEventListener('hashchange', () => {
      if (this.ignorehash) {
        this.ignorehash = false;
        return;
      }
      const text = sourceoflocation(window.location);
      if (text !== null) this.load(text, 'program' + extensionof[kindoftext(text)]);
    });
    const keys = { F10: () => this.step(), F11: () => this.stepline(), F5: () => this.run(false), F8: () => this.run(true), Escape: () => this.pause() };
    document.addEventListener('keydown', (e) => {
      const action = keys[e.key];
      if (!action || e.ctrlKey || e.altKey || e.metaKey) return;
      e.preventDefault();
      action();
    });
  }
}

// Loads the WebAssembly, then the shared program or the first example.
async function start() {
  const vorn = await createVorn();
  const studio = new Studio(vorn);
  window.studio = studio;  // for the browser tests and the curious
  const shared = sourceoflocation(window.location);
  if (shared !== null) studio.load(shared, 'program' + extensionof[kindoftext(shared)]);
  else studio.loadexample(examples[0].file);
  document.body.dataset.ready = 'yes';
}

start().catch((e) => {
  document.body.dataset.ready = 'failed';
  $('messages').textContent = `The studio could not start: ${e.message}`;
});
