// Going back in the studio, held against going forward and against the command line: each
// way back (a step of the run or of a core, a line, to a breakpoint, to a step typed or
// clicked on the timeline, its keys) leaves the page as stepping forward left it there; who
// wrote a global, a register and a local, as vorn trace says; the instructions and lines
// explained on hover, as vorn trace --explain and vorn debug say; the timeline's lanes and
// marks; and the speed of stepping back in a run of ten million steps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { base, here, outdir, examplesdir, vornpath, open, close, shot, outcome, loadexample, edit, clickline, hover,
  tracesteps, rawrun } from './page.mjs';

const vornrun = rawrun;

// What the page shows at a step: the binding's state (less what belongs to the call that
// brought it there, and how far the run has been), the cores' boxes with their changed
// registers, the call stack, memory with the words just written, the console, the run
// report and the lines marked in each pane.
function view(page) {
  return page.evaluate(() => {
    const s = window.studio;
    const { steps, output, notes, transcript, rewound, furthest, kept, ...st } = s.state;
    const marks = (pane) => Object.fromEntries([...s[pane].marks].filter(([k]) => k !== 'link').map(([k, v]) => [k, [...v].sort((a, b) => a - b)]));
    const text = (id) => document.getElementById(id).innerText;
    return { st, cores: text('cores'), changed: [...document.querySelectorAll('#cores td.changed')].map((e) => `${e.closest('table').id}:${e.dataset.reg}`),
      frames: text('frames'), memory: text('memory'), written: [...document.querySelectorAll('#memory .word.written')].map((e) => e.dataset.address),
      console: document.getElementById('console').textContent, notes: document.getElementById('notes').textContent, transcript: s.transcript,
      status: text('status'), source: marks('source'), assembly: marks('assembly'), listing: marks('listing'),
      cursor: document.getElementById('timeline').getAttribute('aria-valuenow') };
  });
}

const stepnow = (page) => page.evaluate(() => window.studio.state.step);

// The page's views after each step forward from the start to the end (or `most` steps).
async function forward(page, most = Infinity) {
  const views = [await view(page)];
  while (views.length <= most && !['stopped', 'limit', 'fault'].includes(await page.evaluate(() => window.studio.state.outcome))) {
    await page.click('#step');
    views.push(await view(page));
  }
  return views;
}

// Presses keys together, the last one with the others held.
async function chord(page, ...keys) {
  for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
  await page.keyboard.press(keys.at(-1));
  for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
}

// Travels to a step through the step field.
async function typestep(page, n) {
  await page.$eval('#goto-step', (e, v) => { e.focus(); e.value = v; }, String(n));
  await page.keyboard.press('Enter');
}

test('going back leaves the page as stepping forward left it there', async (t) => {
  const page = await open();
  for (const [file, seed] of [['race.vn', '3'], ['dualcore.vn', null]]) {
    await t.test(`${file}${seed ? ` under the random schedule, seed ${seed}` : ''}`, async () => {
      await loadexample(page, file);
      if (seed) {
        await page.select('#schedule', 'random');
        await page.$eval('#seed', (e, v) => { e.value = v; e.dispatchEvent(new Event('change')); }, seed);
      }
      const views = await forward(page);
      const last = views.length - 1;
      assert.ok(last > 150, `${file} ran ${last} steps`);
      assert.ok(views[last].console.length > 0 && views[0].console === '', 'the run prints by its end');
      assert.notDeepEqual(views[last].st.cores[1].regs, views[0].st.cores[1].regs, 'core 1 ran');
      // Back one step of the run at a time, from the end to the start.
      for (let n = last - 1; n >= 0; n--) {
        await page.click('#step-back');
        assert.deepEqual(await view(page), views[n], `back to step ${n}`);
      }
      assert.equal(await page.$eval('#step-back', (e) => e.getAttribute('aria-disabled')), 'true', 'nothing before the start');
      // To steps typed, forward and back, and one step on from there: the schedule goes on as it went.
      for (const n of [last, 7, Math.floor(last / 2), 0, last - 3, 1]) {
        await typestep(page, n);
        assert.deepEqual(await view(page), views[n], `to step ${n}`);
        if (n < last) {
          await page.click('#step');
          assert.deepEqual(await view(page), views[n + 1], `a step on from ${n}`);
        }
      }
      // A core's last instruction undone: the step before that core's last one.
      for (const core of [1, 0]) {
        await typestep(page, last - 2);
        await page.select('#core', String(core));
        let before = last - 3;
        while (views[before + 1].st.last.core !== core) before--;
        await page.click('#core-back');
        await page.select('#core', '0');
        assert.deepEqual(await view(page), views[before], `core ${core} back from step ${last - 2}`);
      }
      // The timeline: a click travels to the step under the pointer, and its keys move it.
      await page.evaluate(() => window.studio.render());
      const box = await page.$eval('#timeline svg', (e) => { const r = e.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width }; });
      await page.mouse.click(box.x + box.w * 0.25, box.y + 5);
      const clicked = await stepnow(page);
      assert.ok(Math.abs(clicked - last * 0.25) <= 1, `a click a quarter along went to step ${clicked} of ${last}`);
      assert.deepEqual(await view(page), views[clicked]);
      await page.focus('#timeline');
      for (const [key, to] of [['ArrowLeft', clicked - 1], ['ArrowRight', clicked], ['End', last], ['Home', 0], ['PageUp', Math.round(last / 10)]]) {
        await page.keyboard.press(key);
        assert.deepEqual(await view(page), views[to], `${key} to step ${to}`);
      }
      await shot(page, `travel-${file}`);
    });
  }
  await close(page);
});

test('back a line and reverse continue stop where stepping by lines and breakpoints did', async () => {
  const page = await open();
  await loadexample(page, 'factorial.vn');
  const lines = [await view(page)];
  for (let k = 0; k < 6; k++) {
    await page.click('#step-line');
    lines.push(await view(page));
  }
  assert.deepEqual(lines.slice(1).map((v) => v.st.cores[0].sourceLine), [26, 27, 28, 21, 22, 28]);
  for (let k = 5; k >= 0; k--) {
    await page.click('#back-line');
    assert.deepEqual(await view(page), lines[k], `back a line to step ${lines[k].st.step}`);
  }
  // Breakpoints: three stops forward, then back through them to the start, by key too.
  await page.evaluate(() => window.studio.reset());
  await clickline(page, '#source', 28);
  const hits = [];
  for (let k = 0; k < 3; k++) {
    await page.click('#continue');
    assert.equal(await outcome(page), 'breakpoint');
    hits.push(await view(page));
  }
  await page.click('#reverse-continue');
  assert.deepEqual(await view(page), hits[1]);
  await page.keyboard.down('Shift');
  await page.keyboard.press('F8');
  await page.keyboard.up('Shift');
  assert.deepEqual(await view(page), hits[0]);
  await page.click('#reverse-continue');
  assert.equal(await stepnow(page), 0);
  assert.equal(await page.evaluate(() => window.studio.state.outcome), 'ready');
  // And forward again from the start, the first stop is the first stop.
  await page.click('#continue');
  assert.deepEqual(await view(page), hits[0]);
  // Going back from the end of a run that ended, by the keys: the run can go on again.
  await clickline(page, '#source', 28);
  await page.click('#run');
  assert.equal(await outcome(page), 'stopped');
  const end = await stepnow(page);
  await chord(page, 'Alt', 'b');
  assert.equal(await page.evaluate(() => window.studio.state.outcome), 'paused');
  assert.equal(await page.$eval('#step', (e) => e.getAttribute('aria-disabled')), 'false');
  assert.equal(await stepnow(page), end - 1);
  await chord(page, 'Alt', 'Shift', 'B');
  assert.ok(await stepnow(page) < end - 1);
  const before = await stepnow(page);
  await chord(page, 'Alt', 'k');
  assert.ok(await stepnow(page) < before);
  await chord(page, 'Alt', 'g');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'goto-step');
  await chord(page, 'Alt', 't');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'timeline');
  await chord(page, 'Alt', 'w');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'who-name');
  await close(page);
});

test('who wrote a global, a register and a local: the steps vorn trace gives', async () => {
  const file = path.join(examplesdir, 'race.vn');
  const trace = tracesteps(file, 100000);
  const page = await open();
  await loadexample(page, 'race.vn');
  await page.click('#run');
  assert.equal(await outcome(page), 'stopped');
  const count = await page.evaluate(() => window.studio.result.globals.find((g) => g.name === 'count'));
  // The global, by a click on its name in memory: every write of it, the latest first.
  const wrote = trace.flatMap((s) => s.mem.filter(([a]) => a === count.address).map(([, old, value]) => ({ step: s.step, core: s.core, old, value, line: s.line })));
  assert.ok(wrote.some((w) => w.core === 0) && wrote.some((w) => w.core === 1), 'both cores write count');
  const title = await page.evaluateHandle(() => [...document.querySelectorAll('#memory .region h3')].find((h) => h.textContent.startsWith('count ')));
  await title.click();
  const listed = async () => page.$$eval('#who .who-write', (bs) => bs.map((b) => b.textContent));
  const expect = wrote.reverse().map((w) => `step ${w.step} · core ${w.core} · line ${w.line} · `);
  const got = await listed();
  assert.equal(got.length, expect.length);
  got.forEach((text, k) => {
    assert.ok(text.startsWith(expect[k]), `${text} is ${expect[k]}…`);
    assert.ok(text.endsWith(`${wrote[k].old} → ${wrote[k].value}`), text);
  });
  assert.match(await page.$eval('#who .who-head', (e) => e.textContent), /^count = 11 at step \d+$/);
  // A click on one travels there: the word holds the value it wrote, just written.
  const third = wrote[2];
  await page.click(`#who .who-write[data-step="${third.step}"]`);
  assert.equal(await stepnow(page), third.step);
  const word = await page.$eval(`#memory .word[data-address="${count.address}"]`, (e) => ({ value: e.querySelector('.val').textContent, written: e.classList.contains('written') }));
  assert.deepEqual(word, { value: String(third.value), written: true });
  assert.equal(await page.$eval('#who .who-write[aria-current]', (e) => e.dataset.step), String(third.step));
  // Typed by name, at the step it stands at now: the writes up to here.
  await page.$eval('#who-name', (e) => { e.value = 'count'; e.focus(); });
  await page.keyboard.press('Enter');
  assert.deepEqual((await listed()).map((t) => t.split(' · ')[0]), wrote.slice(2).map((w) => `step ${w.step}`));
  await page.$eval('#who-name', (e) => { e.value = 'nosuch'; e.focus(); });
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#who', (e) => e.textContent), 'no local, global or register nosuch here');
  // A register of core 1, by a click on it: the steps that changed it are those of the trace.
  await typestep(page, trace.length);
  const reg = 1;
  await page.click(`#core1-regs td[data-reg="${reg}"]`);
  const changes = trace.filter((s) => s.core === 1 && s.regs[`r${reg}`]).map((s) => `step ${s.step}: ${s.regs[`r${reg}`][0]} → ${s.regs[`r${reg}`][1]}`).reverse();
  const regwrites = (await listed()).map((t) => t.split(' · ')).filter((p) => { const [a, b] = p[4].split(' → '); return a !== b; })
    .map((p) => `${p[0]}: ${p[4]}`);
  assert.deepEqual(regwrites, changes);
  // A local of main on core 0, by a click in the call stack: the writes of its register made
  // in main, the start-up code's aside.
  const at = 90;
  await typestep(page, at);
  const local = await page.evaluate(() => JSON.parse(window.studio.vorn.frames(0))[0].locals.find((l) => l.name === 'i'));
  assert.ok(local, 'main has a local i');
  const dd = await page.evaluateHandle(() => [...document.querySelectorAll('#frames dt')].find((e) => e.textContent === 'i').nextElementSibling);
  await dd.click();
  const text = fs.readFileSync(file, 'latin1').split('\n');
  const mainline = text.indexOf('main()') + 1;
  const inmain = trace.filter((s) => s.step <= at && s.core === 0 && s.line > mainline && s.regs[`r${local.reg}`])
    .map((s) => `step ${s.step}: ${s.regs[`r${local.reg}`][0]} → ${s.regs[`r${local.reg}`][1]}`).reverse();
  const localwrites = (await listed()).map((t) => t.split(' · ')).filter((p) => { const [a, b] = p[4].split(' → '); return a !== b; })
    .map((p) => `${p[0]}: ${p[4]}`);
  assert.ok(inmain.length >= 3);
  assert.deepEqual(localwrites, inmain);
  await shot(page, 'who-wrote');
  await close(page);
});

// What vorn debug prints for a list of commands on a file.
function debug(file, commands) {
  return execFileSync(vornpath, ['debug', file], { input: commands.join('\n') + '\n', encoding: 'latin1' });
}

// The tooltip that hovering a line of a pane shows, or null.
async function tooltip(page, pane, line) {
  await page.mouse.move(0, 0);
  await page.waitForFunction(() => !document.querySelector('.cm-tooltip-hover .cm-explain'));
  await hover(page, pane, line);
  try {
    await page.waitForSelector('.cm-tooltip-hover .cm-explain', { timeout: 3000 });
  } catch {
    return null;
  }
  return page.$eval('.cm-tooltip-hover .cm-explain', (e) => e.textContent);
}

test('the machine explained on hover: what vorn trace --explain and vorn debug say', async () => {
  const file = path.join(examplesdir, 'dualcore.vn');
  const trace = JSON.parse(`[${execFileSync(vornpath, ['trace', file, '--json', '--explain'], { encoding: 'latin1' }).trim().split('\n')
    .filter((l) => l.startsWith('{"step"')).join(',')}]`);
  const page = await open();
  await loadexample(page, 'dualcore.vn');
  const at = 60;
  await typestep(page, at);
  const st = await page.evaluate(() => window.studio.state);
  const lineof = await page.evaluate(() => Object.fromEntries(window.studio.result.addresses));
  const listingof = (a) => page.evaluate((x) => window.studio.result.listingAddresses.indexOf(x) + 1, a);
  // Where a core stands: the values of the step it makes there next.
  const core = st.cores.findIndex((c) => c.active);
  const next = trace.find((s) => s.step > at && s.core === core);
  assert.equal(next.pc, st.cores[core].pc);
  const shown = await tooltip(page, 'assembly', lineof[next.pc]);
  assert.equal(shown, `${next.pc}: ${next.text}\ncore ${core} runs it next, at step ${next.step}:\n${next.explain}`);
  // A word that ran, where no core stands: the values of the last step that ran it, in the
  // listing too.
  const ran = trace.filter((s) => s.step <= at && !st.cores.some((c) => c.pc === s.pc)).at(-5);
  const lastrun = trace.filter((s) => s.step <= at && s.pc === ran.pc).at(-1);
  const said = `${ran.pc}: ${ran.text}\nit last ran at step ${lastrun.step}, on core ${lastrun.core}:\n${lastrun.explain}`;
  assert.equal(await tooltip(page, 'assembly', lineof[ran.pc]), said);
  assert.equal(await tooltip(page, 'listing', await listingof(ran.pc)), said);
  // A word not run yet: without values, as vorn debug explains it once a core stands there.
  const later = trace.find((s) => s.step > at + 40 && !st.cores.some((c) => c.pc === s.pc) && !trace.some((x) => x.step <= at && x.pc === s.pc));
  const unrun = await tooltip(page, 'assembly', lineof[later.pc]);
  const debugged = debug(file, [`break *${later.pc}`, 'continue', 'explain', 'quit']).split('\n').find((l) => l.startsWith(`${later.pc}: `));
  assert.equal(unrun, `${later.pc}: ${later.text}\nit has not run yet:\n${debugged.slice(`${later.pc}: ${later.text}: `.length)}`);
  // A line of the program: what it became and its locals' registers, as vorn debug says.
  const line = next.line;
  const became = await tooltip(page, 'source', line);
  assert.match(became, new RegExp(`^line ${line} became:\\n`));
  const out = debug(file, [`break ${line}`, 'continue', 'explain', 'quit']);
  assert.ok(out.includes(`${became}\n`), `vorn debug says:\n${out}`);
  await shot(page, 'explained');
  await close(page);
});

test('the timeline: a lane per core, a tick per step, the writes to a global both cores write marked', async () => {
  const file = path.join(examplesdir, 'race.vn');
  const trace = tracesteps(file, 100000);
  const page = await open(undefined, { width: 1920, height: 900 });
  await loadexample(page, 'race.vn');
  await page.click('#run');
  assert.equal(await outcome(page), 'stopped');
  const count = await page.evaluate(() => window.studio.result.globals.find((g) => g.name === 'count').address);
  const ticks = await page.$$eval('#timeline .tick', (rs) => rs.map((r) => ({ core: r.classList.contains('core1') ? 1 : 0, from: Number(r.dataset.from), to: Number(r.dataset.to) })));
  // Fewer steps than pixels: a tick each, on the lane of the core that made it.
  assert.equal(ticks.length, trace.length);
  assert.deepEqual(ticks.map((k) => [k.from, k.core]).sort((a, b) => a[0] - b[0]), trace.map((s) => [s.step, s.core]));
  const marks = await page.$$eval('#timeline .shared', (rs) => rs.map((r) => `${r.dataset.from}:${r.classList.contains('core1') ? 1 : 0}`));
  assert.deepEqual(marks.sort(), trace.filter((s) => s.mem.some(([a]) => a === count)).map((s) => `${s.step}:${s.core}`).sort());
  await shot(page, 'timeline');
  // A long run, both cores adding to count for ever: ticks of buckets of steps, which add up
  // to the run core by core, and the writes of both marked.
  await page.click('#new-file');
  await edit(page, 'asm()\ncount\nwork()\n  while (1)\n    count = count + 1\nboot()\n  asm(":core1")\n  asm("mov fp #10800")\n' +
    '  asm("mov sp #10400")\n  asm("jal rads work")\nmain()\n  asm("mov r1 #core1")\n  asm("st r1 20")\n  syscall(15, 0)\n' +
    '  while (1)\n    count = count + 1\n');
  await page.$eval('#limit', (e) => { e.value = '50000'; e.dispatchEvent(new Event('change')); });
  await page.click('#run');
  assert.equal(await outcome(page), 'limit');
  const long = await page.evaluate(() => {
    const v = window.studio.vorn;
    return { d: JSON.parse(v.timeline(300)), cores: JSON.parse(v.state()).cores.map((c) => c.icount),
      ticks: document.querySelectorAll('#timeline .tick').length, marks: document.querySelectorAll('#timeline .shared').length };
  });
  assert.ok(long.d.size > 1 && long.d.buckets.length <= 300, `buckets of ${long.d.size} steps`);
  assert.deepEqual([0, 1].map((c) => long.d.buckets.reduce((n, b) => n + b.cores[c], 0)), long.cores);
  assert.deepEqual(long.d.shared, ['count']);
  for (const b of long.d.buckets) for (const c of [0, 1]) assert.ok(b.sharedWrites[c] > 0 && b.sharedWrites[c] <= b.writes[c], `bucket ${b.from}`);
  assert.ok(long.ticks > 300 && long.ticks <= 2 * 1920 / 3, `${long.ticks} ticks drawn`);
  assert.equal(long.marks, long.ticks, 'every tick holds writes of count');
  await close(page);
});

test('a witness of vorn race --all replayed from a share link, with its story on the timeline', async (t) => {
  const file = path.join(examplesdir, 'race.vn');
  const text = fs.readFileSync(file, 'latin1');
  const report = JSON.parse(execFileSync(vornpath, ['race', file, '--all', '--json'], { encoding: 'latin1' }));
  // The first outcome of one preemption and the first of three.
  for (const k of [report.outcomes.findIndex((o) => o.preemptions === 1), report.outcomes.findIndex((o) => o.preemptions === 3)]) {
    const o = report.outcomes[k];
    await t.test(`outcome ${k + 1}: ${JSON.stringify(o.output)}, ${o.preemptions} preemptions`, async () => {
      const schedule = `replay:${o.witness}`;
      const link = `${base}#src=${Buffer.from(text, 'latin1').toString('base64url')}&name=race.vn&schedule=${encodeURIComponent(schedule)}`;
      const page = await open(link, { width: 1920, height: 900 });
      assert.deepEqual(await page.evaluate(() => [document.getElementById('schedule').value, document.getElementById('replay').value]), ['replay', o.witness]);
      assert.equal(await page.evaluate(() => window.studio.state.schedule), schedule);
      await page.click('#run');
      assert.equal(await outcome(page), 'stopped');
      assert.equal(await page.$eval('#console', (e) => e.textContent), o.output);
      assert.equal(await page.evaluate(() => window.studio.transcript), vornrun(file, ['--schedule', schedule]));
      // The story: a heavy line at each preemption, and the accesses the explanation joins.
      assert.equal(await page.$$eval('#timeline .switch.preempted', (l) => l.length), o.preemptions);
      const explained = execFileSync(vornpath, ['race', file, '--all', '--explain', String(k + 1)], { encoding: 'latin1' });
      const changed = explained.slice(explained.indexOf('What the preemptions changed:\n')).split('\n').slice(1)
        .filter((l) => l.startsWith('  ')).map((l) => l.trim().replace(/ -> /g, ' → '));
      assert.ok(changed.length > 0);
      assert.deepEqual(await page.$$eval('#story-links .story-link', (l) => l.map((b) => b.textContent)), changed);
      assert.equal(await page.$$eval('#timeline .joined', (l) => l.length), changed.length);
      // A link of the story travels to its later access.
      const second = await page.$eval('#story-links .story-link', (b) => Number(b.dataset.step));
      await page.click('#story-links .story-link');
      assert.equal(await stepnow(page), second);
      // And the share link of the page carries the schedule on.
      await page.click('#share');
      const fields = new URLSearchParams((await page.evaluate(() => window.studio.sharedlink)).split('#')[1]);
      assert.equal(fields.get('schedule'), schedule);
      await shot(page, `replay-outcome-${k + 1}`);
      await close(page);
    });
  }
  await t.test('a random schedule goes into a link with its seed; a replay list that cannot be read is said', async () => {
    const page = await open();
    await loadexample(page, 'race.vn');
    await page.select('#schedule', 'random');
    await page.$eval('#seed', (e) => { e.value = '7'; e.dispatchEvent(new Event('change')); });
    await page.click('#share');
    const fields = new URLSearchParams((await page.evaluate(() => window.studio.sharedlink)).split('#')[1]);
    assert.deepEqual([fields.get('schedule'), fields.get('seed')], ['random', '7']);
    await page.select('#schedule', 'replay');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'replay', 'an empty list is asked for');
    await page.$eval('#replay', (e) => { e.value = '0:3,2:1'; e.dispatchEvent(new Event('change')); });
    const said = await page.$eval('#status', (e) => e.textContent);
    assert.match(said, /replay/);
    assert.equal(await page.$eval('#run', (e) => e.getAttribute('aria-disabled')), 'true');
    await close(page);
    const broken = await open(`${base}#src=${Buffer.from(text, 'latin1').toString('base64url')}&schedule=sometimes`);
    assert.match(await broken.$eval('#notice-text', (e) => e.textContent), /schedule could not be read/);
    await close(broken);
  });
});

test('speed: stepping back in a run of ten million steps, within 50 ms, the history within 128 MB', async () => {
  const text = fs.readFileSync(path.join(here, '../../bench/travel.vn'), 'latin1');
  const page = await open();
  await page.evaluate((t) => window.studio.openfile('travel.vn', t), text);
  await page.$eval('#limit', (e) => { e.value = '5000000'; e.dispatchEvent(new Event('change')); });
  const t0 = Date.now();
  await page.click('#run');
  await page.waitForFunction(() => document.body.dataset.outcome === 'limit', { timeout: 300000 });
  const forward = (Date.now() - t0) / 1000;
  const figures = await page.evaluate(() => {
    const s = window.studio;
    const v = s.vorn;
    const last = s.state.step;
    const median = (list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
    const at = { start: 10 + 2048, middle: Math.floor(last / 2) + 2048, end: last };
    const result = { last, kept: s.state.kept, back: {}, page: {} };
    for (const [name, n] of Object.entries(at)) {
      const binding = [];
      const paged = [];
      for (let k = 0; k < 7; k++) {
        v.gotoStep(n);
        let t = performance.now();
        const st = JSON.parse(v.stepBack(-1));
        binding.push(performance.now() - t);
        if (st.step !== n - 1) throw new Error(`back from ${n} went to ${st.step}`);
        s.travel('gotoStep', n);
        t = performance.now();
        s.travel('stepBack', -1);
        paged.push(performance.now() - t);
        if (s.state.step !== n - 1) throw new Error(`the page went back from ${n} to ${s.state.step}`);
      }
      result.back[name] = median(binding);
      result.page[name] = median(paged);
    }
    // The hover of every code word at the end (the slowest is the one run longest ago), and
    // the timeline of the whole run.
    s.travel('gotoStep', last);
    let worst = 0;
    for (const [address] of s.result.addresses) {
      const t = performance.now();
      v.explain(address);
      worst = Math.max(worst, performance.now() - t);
    }
    result.explain = worst;
    // Who wrote each register of each core, and each global.
    worst = 0;
    const targets = [...[0, 1].flatMap((core) => [...Array(32).keys()].map((reg) => ({ core, reg }))),
      ...s.result.globals.map((g) => ({ address: g.address, words: g.words }))];
    for (const target of targets) {
      const t = performance.now();
      v.who(JSON.stringify(target));
      worst = Math.max(worst, performance.now() - t);
    }
    result.who = worst;
    let t = performance.now();
    v.timeline(600);
    result.timeline = performance.now() - t;
    return result;
  });
  const line = (k) => `near the start ${figures[k].start.toFixed(2)} ms, middle ${figures[k].middle.toFixed(2)} ms, end ${figures[k].end.toFixed(2)} ms`;
  console.log(`# travel: ${figures.last} steps run in the page in ${forward.toFixed(1)} s; the history keeps ${figures.kept} bytes`);
  console.log(`# travel: step back in the binding ${line('back')}`);
  console.log(`# travel: step back through the page (drawn) ${line('page')}`);
  console.log(`# travel: explaining a code word at worst ${figures.explain.toFixed(1)} ms; who wrote a register or a global at worst ` +
    `${figures.who.toFixed(1)} ms; the timeline of the run ${figures.timeline.toFixed(1)} ms`);
  fs.writeFileSync(path.join(outdir, 'travel.json'), JSON.stringify({ forward, ...figures }, null, 2));
  assert.ok(figures.last > 9990000, `the run made ${figures.last} steps`);
  for (const k of ['start', 'middle', 'end']) assert.ok(figures.page[k] <= 50, `step back ${k}: ${figures.page[k].toFixed(1)} ms`);
  assert.ok(figures.kept <= 128 * 1024 * 1024, `the history keeps ${figures.kept} bytes`);
  await close(page);
});

test('the pictures of going back in the guide', async () => {
  const page = await open(undefined, { width: 1280, height: 720 });
  await loadexample(page, 'race.vn');
  await page.click('#run');
  assert.equal(await outcome(page), 'stopped');
  await typestep(page, 120);
  const clip = async (name, selector, pad = 4, height) => {
    const r = await page.$eval(selector, (e) => { const b = e.getBoundingClientRect(); return { x: b.left, y: b.top, width: b.width, height: b.height }; });
    await page.screenshot({ path: path.join(outdir, `${name}.png`),
      clip: { x: Math.max(0, r.x - pad), y: Math.max(0, r.y - pad), width: r.width + 2 * pad, height: (height ?? r.height) + 2 * pad } });
  };
  await clip('studio-travel', '.travel', 0);
  const title = await page.evaluateHandle(() => [...document.querySelectorAll('#memory .region h3')].find((h) => h.textContent.startsWith('count ')));
  await title.click();
  await page.click('#who li:nth-child(2) .who-write');
  await page.evaluate(() => document.getElementById('who-title').scrollIntoView());
  await clip('studio-who', '#who', 6, 260);
  const pc = await page.evaluate(() => window.studio.state.cores[0].lastPc);
  const line = await page.evaluate((a) => Object.fromEntries(window.studio.result.addresses)[a], pc);
  assert.ok(await tooltip(page, 'assembly', line));
  await clip('studio-explain', '.cm-tooltip-hover', 6);
  await close(page);
  // A witness of three preemptions replayed: its story on the timeline, and in words.
  const file = path.join(examplesdir, 'race.vn');
  const report = JSON.parse(execFileSync(vornpath, ['race', file, '--all', '--json'], { encoding: 'latin1' }));
  const witness = report.outcomes.find((o) => o.preemptions === 3).witness;
  const text = fs.readFileSync(file, 'latin1');
  const replay = await open(`${base}#src=${Buffer.from(text, 'latin1').toString('base64url')}&name=race.vn&schedule=${encodeURIComponent(`replay:${witness}`)}`,
    { width: 1280, height: 720 });
  await replay.click('#run');
  assert.equal(await outcome(replay), 'stopped');
  await replay.evaluate(() => document.getElementById('story').scrollIntoView());
  const r = await replay.$eval('.travel', (e) => { const b = e.getBoundingClientRect(); return { y: b.top, height: b.height }; });
  const story = await replay.$eval('#story', (e) => { const b = e.getBoundingClientRect(); return { x: b.left, y: b.top, width: b.width, height: b.height }; });
  await replay.screenshot({ path: path.join(outdir, 'studio-replay.png'), clip: { x: 0, y: r.y, width: 1280, height: r.height } });
  await replay.screenshot({ path: path.join(outdir, 'studio-story.png'), clip: { x: story.x - 4, y: story.y - 4, width: story.width + 8, height: story.height + 8 } });
  await close(replay);
});
