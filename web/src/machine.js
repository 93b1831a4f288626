// The machine panel: both cores with their standing and registers, the chosen core's frame
// chain with its locals by name, and memory in its regions. Every number of the machine's
// (its registers, its memory's size and map) comes from the binding's facts.
import { facts, registername, standingwords } from './facts.js';

// A new element with attributes and text.
function element(tag, attrs = {}, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// One core's box: its header line and a table of its registers, made once and updated.
class CoreView {
  constructor(parent, n) {
    this.n = n;
    this.box = element('section', { class: 'core', 'aria-labelledby': `core${n}-title` });
    this.title = element('h3', { id: `core${n}-title` }, `core ${n}`);
    this.facts = element('p', { class: 'facts', id: `core${n}-facts` });
    this.next = element('p', { class: 'next', id: `core${n}-next` });
    const table = element('table', { class: 'regs', id: `core${n}-regs` });
    table.append(element('caption', {}, `registers of core ${n}`));
    this.cells = [];
    const rows = 8;
    const count = facts.registerCount;
    for (let row = 0; row < rows; row++) {
      const tr = element('tr');
      for (let col = 0; col < count / rows; col++) {
        const r = col * rows + row;
        const th = element('th', { scope: 'row' }, registername(r));
        const td = element('td', { 'data-reg': String(r) }, '0');
        tr.append(th, td);
        this.cells[r] = td;
      }
      table.append(tr);
    }
    this.box.append(this.title, this.facts, this.next, table);
    parent.append(this.box);
  }

  clear() {
    this.title.textContent = `core ${this.n}: ${standingwords('none', 'run')}`;
    this.box.dataset.standing = 'none';
    this.facts.textContent = '';
    this.next.textContent = '';
    for (const cell of this.cells) {
      cell.textContent = '';
      cell.classList.remove('changed');
    }
  }

  // Shows a core; `ran` says whether it executed in the last call, so that its changed
  // registers are those of its last instruction. While the page runs the machine, a core
  // that can go on is running.
  update(core, ran, selected, running) {
    const standing = running && core.active ? 'running' : core.standing;
    this.box.dataset.standing = standing;
    this.title.textContent = `core ${this.n}: ${standingwords(standing, 'core', this.n)}`;
    const live = core.active && !['fault', 'faulted', 'limit'].includes(standing);
    const where = live && core.function ? ` in ${core.function}` : '';
    const count = `${core.icount} instruction${core.icount === 1 ? '' : 's'}`;
    this.facts.textContent = live ? `pc ${core.pc}${where} · ${count}` : core.icount > 0 ? `last at ${core.lastPc} · ${count}` : count;
    this.next.textContent = live && core.next ? `next: ${core.next}` : '';
    this.box.classList.toggle('selected', selected);
    const changed = new Set(ran ? core.changed : []);
    core.regs.forEach((v, r) => {
      this.cells[r].textContent = String(v);
      this.cells[r].classList.toggle('changed', changed.has(r));
    });
  }
}

export class MachineView {
  constructor(coresparent, framesparent, memoryparent, vorn) {
    this.vorn = vorn;
    this.cores = [new CoreView(coresparent, 0), new CoreView(coresparent, 1)];
    this.framesbox = framesparent;
    this.memory = memoryparent;
  }

  // No program is loaded: nothing to show.
  clear() {
    for (const view of this.cores) view.clear();
    this.framesbox.replaceChildren();
    this.memory.replaceChildren();
  }

  // Shows both cores; a core ran in the last call when its count of instructions moved.
  update(state, previous, selected, running) {
    state.cores.forEach((core, n) => {
      const ran = previous ? core.icount !== previous.cores[n].icount : false;
      this.cores[n].update(core, ran, n === selected, running);
    });
  }

  // The chosen core's frames, innermost first: function, line, and the locals by name.
  showframes(core, live) {
    const list = live ? JSON.parse(this.vorn.frames(core)) : [];
    const frag = document.createDocumentFragment();
    if (list.length === 0) frag.append(element('p', { class: 'muted' }, live ? 'no frames' : `core ${core} is not running`));
    const ol = element('ol', { class: 'frames', 'aria-label': `frames of core ${core}, innermost first` });
    for (const f of list) {
      const li = element('li', { class: 'frame' });
      const where = f.line ? `line ${f.line}` : `at ${f.pc}`;
      li.append(element('span', { class: 'fn' }, f.function || '(no function)'), element('span', { class: 'where' }, ` ${where} · fp ${f.fp}`));
      if (f.locals.length) {
        const dl = element('dl', { class: 'locals' });
        for (const l of f.locals) dl.append(element('dt', {}, l.name), element('dd', { title: registername(l.reg) }, String(l.value)));
        li.append(dl);
      }
      ol.append(li);
    }
    if (list.length) frag.append(ol);
    this.framesbox.replaceChildren(frag);
  }

  // Memory: the globals by name, the stack around sp and the frames around fp of the
  // selected core, the heap, and the words from an address asked for.
  showmemory(state, globals, selected, address) {
    const core = state.cores[selected];
    const writes = new Set(state.cores.filter((c) => c.write).map((c) => c.write.address));
    const sp = core.regs[facts.registerNumber.get('sp')];
    const fp = core.regs[facts.registerNumber.get('fp')];
    const regions = [];
    for (const g of globals.slice(0, 40)) {
      regions.push({ title: `${g.name} (${g.address}${g.words > 1 ? `, ${g.words} words` : ''})`, from: g.address, count: Math.min(g.words, 16) });
    }
    regions.push({ title: `stack of core ${selected}, sp = ${sp}`, from: sp - 7, count: 9, marks: { [sp]: 'sp' } });
    regions.push({ title: `frames of core ${selected}, fp = ${fp}`, from: fp - 7, count: 10, marks: { [fp]: 'fp' } });
    const heapused = Math.max(0, state.heap - facts.heapStart);
    regions.push({ title: heapused ? `heap from ${facts.heapStart}, ${heapused} words handed out` : `heap from ${facts.heapStart}, none handed out yet`,
      from: facts.heapStart, count: Math.min(Math.max(heapused, 8), 32) });
    if (Number.isInteger(address)) regions.push({ title: `from address ${address}`, from: address, count: 16 });

    const frag = document.createDocumentFragment();
    for (const region of regions) {
      const from = Math.max(0, Math.min(region.from, facts.lastAddress));
      const words = JSON.parse(this.vorn.memory(from, region.count)).words;
      const box = element('div', { class: 'region' });
      box.append(element('h3', {}, region.title));
      const grid = element('div', { class: 'words', role: 'list' });
      words.forEach((w, k) => {
        const a = from + k;
        const mark = region.marks?.[a];
        const cell = element('span', { class: 'word', role: 'listitem', 'data-address': String(a) });
        cell.append(element('span', { class: 'addr' }, mark ? `${a} ${mark}` : String(a)), element('span', { class: 'val' }, String(w)));
        if (writes.has(a)) cell.classList.add('written');
        if (mark) cell.classList.add('pointer');
        grid.append(cell);
      });
      box.append(grid);
      frag.append(box);
    }
    this.memory.replaceChildren(frag);
  }
}
