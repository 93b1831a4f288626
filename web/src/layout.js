// The workspace's layout: splitters that resize the panes (by pointer, and by the arrow keys
// when focused), kept across visits; and on a narrow window the panes as tabs, one shown at a
// time above the console.
const sizeskey = 'vorn-studio:layout';
const step = 32;  // pixels an arrow key moves a splitter

// The sizes the splitters set, as CSS variables on the workspace: {name: pixels}.
function restoresizes(workspace) {
  try {
    const sizes = JSON.parse(window.localStorage.getItem(sizeskey) ?? '{}');
    for (const [name, px] of Object.entries(sizes)) if (Number.isFinite(px)) workspace.style.setProperty(`--${name}`, `${px}px`);
  } catch { /* the default layout */ }
}

function keepsizes(workspace, names) {
  const sizes = {};
  for (const name of names) {
    const v = parseFloat(workspace.style.getPropertyValue(`--${name}`));
    if (Number.isFinite(v)) sizes[name] = v;
  }
  try {
    window.localStorage.setItem(sizeskey, JSON.stringify(sizes));
  } catch { /* the files' store says when storage fails */ }
}

// A splitter: a separator between two panes that sets one CSS size, the pane before it
// (`before`) growing as it moves right or down.
function splitter(workspace, el, names) {
  const name = el.dataset.size;
  const vertical = el.getAttribute('aria-orientation') === 'vertical';
  const before = document.getElementById(el.dataset.before);
  const limits = () => {
    const total = vertical ? workspace.clientWidth : workspace.clientHeight;
    return { min: 120, max: Math.max(160, total - 240) };
  };
  const set = (px) => {
    const { min, max } = limits();
    const v = Math.round(Math.max(min, Math.min(max, px)));
    workspace.style.setProperty(`--${name}`, `${v}px`);
    el.setAttribute('aria-valuemin', String(min));
    el.setAttribute('aria-valuemax', String(max));
    el.setAttribute('aria-valuenow', String(v));
    return v;
  };
  const current = () => {
    const r = before.getBoundingClientRect();
    return vertical ? r.width : r.height;
  };
  // The console's splitter grows the pane after it: up makes the console taller.
  const sign = el.dataset.grows === 'after' ? -1 : 1;
  el.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    el.setPointerCapture(e.pointerId);
    const start = vertical ? e.clientX : e.clientY;
    const size = el.dataset.grows === 'after' ? document.getElementById(el.dataset.after).getBoundingClientRect().height : current();
    const move = (m) => set(size + sign * ((vertical ? m.clientX : m.clientY) - start));
    const up = () => {
      el.removeEventListener('pointermove', move);
      keepsizes(workspace, names);
    };
    el.addEventListener('pointermove', move);
    el.addEventListener('pointerup', up, { once: true });
  });
  el.addEventListener('keydown', (e) => {
    const keys = vertical ? { ArrowLeft: -1, ArrowRight: 1 } : { ArrowUp: -1, ArrowDown: 1 };
    if (!(e.key in keys)) return;
    e.preventDefault();
    const size = el.dataset.grows === 'after' ? document.getElementById(el.dataset.after).getBoundingClientRect().height : current();
    set(size + sign * keys[e.key] * step);
    keepsizes(workspace, names);
  });
  el.setAttribute('aria-valuenow', String(Math.round(current())));
  el.setAttribute('aria-valuemin', '120');
  el.setAttribute('aria-valuemax', String(limits().max));
}

// The tabs of a narrow window: each shows its pane and hides the others.
function tabs(list, onshow) {
  const buttons = [...list.querySelectorAll('[role="tab"]')];
  const show = (tab) => {
    for (const b of buttons) {
      const on = b === tab;
      b.setAttribute('aria-selected', on ? 'true' : 'false');
      b.tabIndex = on ? 0 : -1;
      document.getElementById(b.getAttribute('aria-controls')).classList.toggle('tab-hidden', !on);
    }
    onshow?.(tab.getAttribute('aria-controls'));
  };
  for (const b of buttons) b.addEventListener('click', () => show(b));
  list.addEventListener('keydown', (e) => {
    const k = buttons.indexOf(document.activeElement);
    const moves = { ArrowLeft: -1, ArrowRight: 1, Home: -k, End: buttons.length - 1 - k };
    if (k < 0 || !(e.key in moves)) return;
    e.preventDefault();
    const next = buttons[(k + moves[e.key] + buttons.length) % buttons.length];
    next.focus();
    show(next);
  });
  show(buttons[0]);
  return (paneid) => show(buttons.find((b) => b.getAttribute('aria-controls') === paneid));
}

// Sets the workspace up; gives a function that shows a pane by its id on a narrow window.
export function layout(workspace, tablist, onshow) {
  restoresizes(workspace);
  const els = [...workspace.querySelectorAll('.splitter')];
  const names = els.map((e) => e.dataset.size);
  for (const el of els) splitter(workspace, el, names);
  return tabs(tablist, onshow);
}
