// The user's files, kept in the browser (localStorage) as they are typed: each file's text
// under its name, and which files are open and which one is shown. Storage that is blocked or
// full is said through `onproblem`, never passed over: the files stay in the page meanwhile.
const prefix = 'vorn-studio:';
const indexkey = `${prefix}files`;
const textkey = (name) => `${prefix}file:${name}`;
const writedelay = 300;  // milliseconds after the last change before a file is written

// The browser's storage, or null when the page may not use it.
function storage() {
  try {
    const s = window.localStorage;
    s.getItem(indexkey);
    return s;
  } catch {
    return null;
  }
}

export class FileStore {
  constructor(onproblem) {
    this.onproblem = onproblem;
    this.storage = storage();
    this.files = new Map();  // name -> {name, text, open}
    this.current = null;
    this.dirty = new Set();
    this.timer = 0;
    this.problem = '';
    if (!this.storage) this.fail('blocked');
  }

  // Reads the files kept before; false when there were none.
  restore() {
    if (!this.storage) return false;
    let index;
    try {
      index = JSON.parse(this.storage.getItem(indexkey) ?? 'null');
    } catch {
      index = null;
    }
    if (!index || !Array.isArray(index.files)) return false;
    for (const f of index.files) {
      const text = this.storage.getItem(textkey(f.name));
      if (typeof f.name === 'string' && text !== null) this.files.set(f.name, { name: f.name, text, open: f.open !== false });
    }
    this.current = this.files.has(index.current) ? index.current : this.openfiles()[0]?.name ?? null;
    return this.files.size > 0;
  }

  openfiles() { return [...this.files.values()].filter((f) => f.open); }
  closedfiles() { return [...this.files.values()].filter((f) => !f.open); }
  get(name) { return this.files.get(name); }

  // A name not yet taken: the name itself, or with -2, -3, ... before its extension.
  freename(name) {
    if (!this.files.has(name)) return name;
    const [, base, ext] = /^(.*?)((?:\.[^.]*)?)$/.exec(name);
    for (let n = 2; ; n++) {
      const candidate = `${base}-${n}${ext}`;
      if (!this.files.has(candidate)) return candidate;
    }
  }

  // A new open file under a free name; gives the name it got.
  add(name, text) {
    const free = this.freename(name);
    this.files.set(free, { name: free, text, open: true });
    this.current = free;
    this.changed(free);
    return free;
  }

  // The text of a file has changed: it is written a moment later.
  settext(name, text) {
    const f = this.files.get(name);
    if (!f || f.text === text) return;
    f.text = text;
    this.changed(name);
  }

  show(name) {
    const f = this.files.get(name);
    if (!f) return;
    f.open = true;
    this.current = name;
    this.changed(null);
  }

  close(name) {
    const f = this.files.get(name);
    if (!f) return;
    f.open = false;
    if (this.current === name) this.current = this.openfiles()[0]?.name ?? null;
    this.changed(null);
  }

  // Renames a file; gives the name it got (a free one), or null when there is no such file.
  rename(name, wanted) {
    const f = this.files.get(name);
    if (!f) return null;
    if (wanted === name) return name;
    const free = this.freename(wanted);
    this.files.delete(name);
    f.name = free;
    this.files.set(free, f);
    if (this.current === name) this.current = free;
    this.removed(name);
    this.changed(free);
    return free;
  }

  remove(name) {
    if (!this.files.delete(name)) return;
    if (this.current === name) this.current = this.openfiles()[0]?.name ?? null;
    this.removed(name);
    this.changed(null);
  }

  // Notes a change to write soon: a file's text (or null), and always the index.
  changed(name) {
    if (name !== null) this.dirty.add(name);
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.flush(), writedelay);
  }

  removed(name) {
    this.dirty.delete(name);
    try {
      this.storage?.removeItem(textkey(name));
    } catch { /* said by the next write */ }
  }

  // Writes what changed now; a write the browser refuses is said.
  flush() {
    clearTimeout(this.timer);
    if (!this.storage) return;
    try {
      for (const name of this.dirty) {
        const f = this.files.get(name);
        if (f) this.storage.setItem(textkey(name), f.text);
      }
      this.dirty.clear();
      const files = [...this.files.values()].map((f) => ({ name: f.name, open: f.open }));
      this.storage.setItem(indexkey, JSON.stringify({ files, current: this.current }));
      if (this.problem) {
        this.problem = '';
        this.onproblem('');
      }
    } catch (e) {
      this.fail(e?.name === 'QuotaExceededError' ? 'full' : 'refused');
    }
  }

  // Says why the files are not kept.
  fail(why) {
    this.problem = why;
    const words = {
      blocked: 'This browser does not let the page keep files (its storage is blocked): your work is lost when the page closes. Save your files to disk.',
      full: 'The browser\'s storage for this page is full: your latest changes are not kept. Save your files to disk, or close and delete some.',
      refused: 'The browser refused to keep your files: your latest changes are not kept. Save your files to disk.',
    };
    this.onproblem(words[why]);
  }
}
