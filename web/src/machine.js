// The machine panel: both cores with their registers, and memory in its regions.

const roles = { 27: 'rads', 28: 'retval', 29: 'sp', 30: 'fp' };

// A register's name as the page shows it: "r29 sp".
export function registername(r) {
  return roles[r] ? `r${r} ${roles[r]}` : `r${r}`;
}

// A new element with attributes and text.
function element(tag, attrs = {}, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// One core's box: its header line and a table of its 32 registers, made once and updated.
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
    for (let row = 0; row < rows; row++) {
      const tr = element('tr');
      for (let col = 0; col < 32 / rows; col++) {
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
    this.title.textContent = `core ${this.n}: no program loaded`;
    this.facts.textContent = '';
    this.next.textContent = '';
    for (const cell of this.cells) {
      cell.textContent = '';
      cell.classList.remove('changed');
    }
  }

  // Shows a core; `ran` says whether it executed in the last call, so that its changed
  // registers are those of its last instruction.
  update(core, ran, selected, faulted) {
    const status = faulted ? 'stopped by the error' : core.active ? 'running' : core.icount > 0 ? 'stopped' : 'not started';
    this.title.textContent = `core ${this.n}: ${status}`;
    const where = core.function ? ` in ${core.function}` : '';
    this.facts.textContent = `pc ${core.pc}${where} · ${core.icount} instructions · active ${core.active ? 'yes' : 'no'}`;
    this.next.textContent = core.active && !faulted && core.next ? `next: ${core.next}` : '';
    this.box.classList.toggle('selected', selected);
    const changed = new Set(ran ? core.changed : []);
    core.regs.forEach((v, r) => {
      this.cells[r].textContent = String(v);
      this.cells[r].classList.toggle('changed', changed.has(r));
    });
  }
}

export class MachineView {
  constructor(coresparent, memoryparent, vorn) {
    this.vorn = vorn;
    this.cores = [new CoreView(coresparent, 0), new CoreView(coresparent, 1)];
    this.memory = memoryparent;
  }

  // No program is loaded: nothing to show.
  clear() {
    for (const view of this.cores) view.clear();
    this.memory.replaceChildren();
  }

  // Shows both cores; a core ran in the last call when its count of instructions moved.
  update(state, previous, selected) {
    state.cores.forEach((core, n) => {
      const ran = previous ? core.icount !== previous.cores[n].icount : false;
      this.cores[n].update(core, ran, n === selected, state.fault?.core === n);
    });
  }

  // Memory: the globals by name, the stack around sp and the frames around fp of the
  // selected core, the heap, and the words from an address asked for.
  showmemory(state, globals, selected, address) {
    const core = state.cores[selected];
    const writes = new Set(state.cores.filter((c) => c.write).map((c) => c.write.address));
    const sp = core.regs[29];
    const fp = core.regs[30];
    const regions = [];
    for (const g of globals.slice(0, 40)) {
      regions.push({ title: `${g.name} (${g.address}${g.words > 1 ? `, ${g.words} words` : ''})`, from: g.address, count: Math.min(g.words, 16) });
    }
    regions.push({ title: `stack of core ${selected}, sp = ${sp}`, from: sp - 7, count: 9, marks: { [sp]: 'sp' } });
    regions.push({ title: `frames of core ${selected}, fp = ${fp}`, from: fp - 7, count: 10, marks: { [fp]: 'fp' } });
    const heapused = Math.max(0, state.heap - 15000);
    regions.push({ title: heapused ? `heap, ${heapused} words handed out` : 'heap, none handed out yet', from: 15000, count: Math.min(Math.max(heapused, 8), 32) });
    if (Number.isInteger(address)) regions.push({ title: `from address ${address}`, from: address, count: 16 });

    const frag = document.createDocumentFragment();
    for (const region of regions) {
      const from = Math.max(0, Math.min(region.from, 19999));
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
