// Who wrote this: for a register, a local or memory words (a global by its name), the steps
// that wrote it up to the step the run stands at, the latest first, each with its core, its
// instruction, its line and the value it left; a click on one travels to that step. The
// writes are the engine's (the binding's who()); the panel lists them as they were when asked,
// and says at which step that was.
// A new element with attributes and text.
function element(tag, attrs = {}, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// Where a writer stands: its line of the program's own text, or its address.
const place = (w) => (w.line ? `line ${w.line}` : `at ${w.pc}`);

export class WhoPanel {
  // box: the element it fills; ontravel(step) goes to a step.
  constructor(box, vorn, ontravel) {
    this.box = box;
    this.vorn = vorn;
    this.ontravel = ontravel;
    this.target = null;
  }

  clear() {
    this.target = null;
    this.box.replaceChildren();
  }

  // Asks who wrote a thing ({core, reg[, fp], name}, {address[, words, name]}, or {core, named}
  // for a name the user typed, which the binding reads) and lists it.
  ask(target) {
    const r = JSON.parse(this.vorn.who(JSON.stringify(target)));
    this.target = target;
    if (r.error) {
      this.box.replaceChildren(element('p', { class: 'muted' }, r.error));
      return;
    }
    this.show(target, r);
    this.box.scrollIntoView({ block: 'nearest' });
  }

  // The answer: the thing and its value, its last writer, and its writes as buttons.
  show(target, r) {
    const isword = r.address !== undefined;
    const many = isword && r.words > 1;
    const name = target.name ?? (isword ? (r.name && !many ? `${r.name} (word ${r.address})` : r.name || `word ${r.address}`) : `${r.name} of core ${r.core}`);
    const head = element('p', { class: 'who-head' });
    head.append(element('b', {}, name), ` = ${r.value}${many ? '…' : ''} at step ${r.step}`);
    const last = r.writes[0];
    const said = element('p', { class: 'who-last' }, last
      ? `last written at step ${last.step} by core ${last.core}: ${last.instruction} (${place(last)})`
      : `no step up to ${r.step} wrote it`);
    const list = element('ol', { class: 'who-writes', 'aria-label': `the writes of ${name}, the latest first` });
    for (const w of r.writes) {
      const li = element('li');
      const what = many ? `${w.name}: ` : '';
      const b = element('button', { type: 'button', class: 'who-write', 'data-step': String(w.step), title: `Travel to step ${w.step}, just after this write` },
        `step ${w.step} · core ${w.core} · ${place(w)} · ${w.instruction} · ${what}${w.old} → ${w.value}`);
      b.addEventListener('click', () => {
        this.ontravel(w.step);
        for (const other of list.querySelectorAll('.who-write')) other.removeAttribute('aria-current');
        b.setAttribute('aria-current', 'step');
      });
      li.append(b);
      list.append(li);
    }
    const parts = [head, said];
    if (r.writes.length) parts.push(list);
    if (r.more) parts.push(element('p', { class: 'muted' }, `the latest ${r.writes.length} writes; earlier ones are not listed`));
    this.box.replaceChildren(...parts);
  }
}
