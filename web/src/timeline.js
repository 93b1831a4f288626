// The timeline of the two cores: a lane per core and a tick per step (in a long run a tick per
// bucket of steps, shaded by the share of it each core ran), the writes to the globals that
// both cores wrote marked on the lane of the core that wrote, and the step the run stands at
// as a cursor. A click travels to the step under the pointer; with the focus on it, the arrow
// keys move the cursor a step (Shift: a tick), Page Up and Page Down a tenth of the run, Home
// and End to its start and to the furthest step it has reached. Under a replay schedule (a
// witness of vorn race --all) it tells the witness's story: the steps at which the schedule
// switched cores, and the accesses that made the difference joined across the lanes, listed
// too, each a way to its step. What it draws is the binding's timeline(); every step it goes
// to is the engine's.
const svgns = 'http://www.w3.org/2000/svg';
const lane = 14;     // pixels of a core's lane
const gap = 4;       // pixels between the lanes
const markh = 5;     // pixels of a shared write's mark
const tickmin = 3;   // the fewest pixels a tick takes: a long run's buckets are this wide

// A new SVG element with attributes.
function svg(tag, attrs = {}) {
  const e = document.createElementNS(svgns, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
}

// "1 step", "7 steps".
const steps = (n) => `${n} step${n === 1 ? '' : 's'}`;

export class Timeline {
  // box: the element that holds it, storybox the story's list; ontravel(step) goes to a step.
  constructor(box, storybox, vorn, ontravel) {
    this.box = box;
    this.storybox = storybox;
    this.vorn = vorn;
    this.ontravel = ontravel;
    this.data = null;     // the buckets last fetched
    this.width = 0;       // the width they were drawn for
    this.step = 0;
    this.total = 0;       // the steps the lanes span
    this.tip = box.title;
    this.svg = svg('svg', { class: 'lanes', height: 2 * lane + gap, 'aria-hidden': 'true' });
    box.append(this.svg);
    this.svg.addEventListener('click', (e) => this.travelto(this.stepat(e)));
    this.svg.addEventListener('mousemove', (e) => { box.title = this.describe(this.stepat(e)); });
    this.svg.addEventListener('mouseleave', () => { box.title = this.tip; });
    box.addEventListener('keydown', (e) => this.key(e));
  }

  // Empties it: no run, the lanes bare.
  clear() {
    this.data = null;
    this.line = null;
    this.svg.replaceChildren(...[0, 1].map((core) => svg('rect', { class: 'lane', x: 0, y: core * (lane + gap), width: '100%', height: lane })));
    this.storybox.hidden = true;
    this.box.setAttribute('aria-valuemax', '0');
    this.box.setAttribute('aria-valuenow', '0');
    this.box.setAttribute('aria-valuetext', 'no run');
  }

  // Shows the run as it stands: the buckets are fetched again when the width changed, or the
  // run has gone a tick further than they cover (in a long run a step further changes no
  // tick, and fetching them costs as much as the run is long); `refetch` false only moves
  // the cursor. The cursor moves always.
  update(state, refetch = true) {
    const width = Math.max(1, Math.floor(this.svg.clientWidth || this.box.clientWidth));
    const d = this.data;
    const stale = !d || width !== this.width || (state.furthest !== d.furthest && (d.size === 1 || state.furthest - d.furthest >= d.size));
    if (refetch && stale) {
      this.data = JSON.parse(this.vorn.timeline(Math.max(1, Math.floor(width / tickmin))));
      this.width = width;
      this.draw();
    }
    this.step = state.step;
    this.total = Math.max(this.data?.furthest ?? 0, state.step);
    this.cursor();
    this.box.setAttribute('aria-valuemax', String(this.total));
    this.box.setAttribute('aria-valuenow', String(this.step));
    this.box.setAttribute('aria-valuetext', `step ${this.step} of ${this.total}`);
  }

  // The x of the boundary after a step.
  x(step) { return (step / Math.max(1, this.total)) * this.width; }

  // The lanes, the ticks and the marks of the buckets fetched.
  draw() {
    const d = this.data;
    this.total = d.furthest;
    const frag = document.createDocumentFragment();
    for (let core = 0; core < 2; core++) {
      frag.append(svg('rect', { class: 'lane', x: 0, y: core * (lane + gap), width: this.width, height: lane }));
    }
    for (const b of d.buckets) {
      const x = this.x(b.from - 1);
      const w = Math.max(1, this.x(b.to) - x);
      const count = b.to - b.from + 1;
      for (let core = 0; core < 2; core++) {
        if (b.cores[core] === 0) continue;
        const y = core * (lane + gap);
        frag.append(svg('rect', { class: `tick core${core}`, x, y, width: w, height: lane, 'fill-opacity': (0.3 + 0.7 * b.cores[core] / count).toFixed(2),
          'data-from': b.from, 'data-to': b.to }));
        if (b.sharedWrites[core] > 0) {
          frag.append(svg('rect', { class: `shared core${core}`, x, y, width: Math.max(2, w), height: markh, 'data-from': b.from, 'data-to': b.to }));
        }
      }
    }
    if (d.story) this.drawstory(frag, d.story);
    this.line = svg('line', { class: 'cursor', y1: 0, y2: 2 * lane + gap });
    frag.append(this.line);
    this.svg.replaceChildren(frag);
    this.svg.setAttribute('width', String(this.width));
    this.liststory(d.story);
  }

  // The middle of a step's tick on a core's lane.
  at(step, core) { return [this.x(step - 0.5), core * (lane + gap) + lane / 2]; }

  // The story's marks: a line across the lanes where the schedule switched cores (a heavy one
  // where it preempted a core), and each pair of accesses joined, a write a full dot.
  drawstory(frag, story) {
    for (const w of story.switches) {
      const x = this.x(w.step - 1);
      frag.append(svg('line', { class: `switch${w.preempted ? ' preempted' : ''}`, x1: x, x2: x, y1: 0, y2: 2 * lane + gap, 'data-step': w.step }));
    }
    for (const l of story.links) {
      const [x1, y1] = this.at(l.first.step, l.first.core);
      const [x2, y2] = this.at(l.second.step, l.second.core);
      frag.append(svg('line', { class: 'joined', x1, y1, x2, y2, 'data-from': l.first.step, 'data-to': l.second.step }));
      for (const a of [l.first, l.second]) {
        const [cx, cy] = this.at(a.step, a.core);
        frag.append(svg('circle', { class: `access${a.write ? ' write' : ''}`, cx, cy, r: 3.5, 'data-step': a.step }));
      }
    }
  }

  // The story told in words under the machine, each access pair a way to its second step.
  liststory(story) {
    this.storybox.hidden = !story;
    if (!story) return;
    const preempted = story.switches.filter((w) => w.preempted).length;
    document.getElementById('story-switches').textContent =
      `${story.switches.length} switch${story.switches.length === 1 ? '' : 'es'} of core, ${preempted} of them preemption${preempted === 1 ? '' : 's'}` +
      ` (a core that could have gone on switched from), up to step ${this.data.furthest}; what they changed:`;
    const list = document.getElementById('story-links');
    list.replaceChildren();
    for (const l of story.links) {
      const li = document.createElement('li');
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'story-link';
      b.dataset.step = String(l.second.step);
      b.textContent = Timeline.said(l);
      b.title = `Travel to step ${l.second.step}`;
      b.addEventListener('click', () => this.travelto(l.second.step));
      li.append(b);
      list.append(li);
    }
    if (!story.links.length) list.append(Object.assign(document.createElement('li'), { textContent: 'no access of one core came between two of the other\'s' }));
  }

  // Two accesses of the cores to one word, in the words vorn race --all --explain gives them.
  static said(l) {
    const [a, b] = [l.first, l.second];
    const word = (x) => x.name || `[${x.address}]`;
    const access = (x) => (x.write ? `${word(x)} ${x.before} → ${x.after}` : `${word(x)} = ${x.before}`);
    if (!a.write) return `core ${a.core} read ${access(a)} at step ${a.step}, then core ${b.core} wrote it, ${access(b)} at step ${b.step}`;
    if (!b.write) return `core ${b.core} read ${access(b)} at step ${b.step}, as core ${a.core} had written it at step ${a.step}`;
    return `core ${b.core} wrote ${access(b)} at step ${b.step}, over what core ${a.core} had written at step ${a.step}`;
  }


  // Puts the cursor at the step the run stands at.
  cursor() {
    if (!this.line) return;
    const x = Math.min(this.width - 1, Math.max(1, this.x(this.step)));
    this.line.setAttribute('x1', String(x));
    this.line.setAttribute('x2', String(x));
  }

  // The step at the pointer's place: the boundary nearest it.
  stepat(e) {
    const r = this.svg.getBoundingClientRect();
    const f = Math.min(1, Math.max(0, (e.clientX - r.left) / Math.max(1, r.width)));
    return Math.round(f * this.total);
  }

  // What the tick of a step holds, for the tooltip.
  describe(step) {
    const b = this.data?.buckets.find((x) => step >= x.from && step <= x.to);
    if (!b) return `step ${step}: the start of the run`;
    const ran = b.from === b.to ? `core ${b.cores[0] ? 0 : 1} made it`
      : `core 0 made ${steps(b.cores[0])}, core 1 ${steps(b.cores[1])}`;
    const wrote = b.writes[0] + b.writes[1];
    const shared = b.shared.map((w) => `${w.name} by core ${w.core} at step ${w.step} (${w.old} → ${w.value})`);
    const more = b.sharedWrites[0] + b.sharedWrites[1] - shared.length;
    const story = this.data.story;
    const switched = story?.switches.filter((w) => w.step >= b.from && w.step <= b.to)
      .map((w) => `the schedule ${w.preempted ? 'preempted' : 'switched from'} core ${1 - w.core} for core ${w.core} at step ${w.step}`) ?? [];
    const joined = story?.links.filter((l) => [l.first.step, l.second.step].some((t) => t >= b.from && t <= b.to)).map(Timeline.said) ?? [];
    return [`${b.from === b.to ? `step ${b.from}` : `steps ${b.from} to ${b.to}`}: ${ran}`,
      wrote ? `${wrote} word${wrote === 1 ? '' : 's'} written` : 'no word written',
      ...(shared.length ? [`written by both cores: ${shared.join('; ')}${more > 0 ? `; and ${more} more` : ''}`] : []),
      ...switched, ...joined, 'click to travel there'].join('\n');
  }

  // Travels to a step, within the run.
  travelto(step) { this.ontravel(Math.max(0, Math.min(this.total, step))); }

  // The keys that move the cursor.
  key(e) {
    const tick = this.data?.size ?? 1;
    const tenth = Math.max(1, Math.round(this.total / 10));
    const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowDown: -1, ArrowUp: 1, PageDown: -tenth, PageUp: tenth };
    let to = null;
    if (e.key in moves) to = this.step + moves[e.key] * (e.shiftKey && e.key.startsWith('Arrow') ? tick : 1);
    if (e.key === 'Home') to = 0;
    if (e.key === 'End') to = this.total;
    if (to === null || e.altKey || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    this.travelto(to);
  }
}
