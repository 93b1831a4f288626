// The studio as a place to work: the layout at four window sizes, the files kept and shared,
// the editor's indentation, the words for how a run stands, stepping by statements with the
// call stack, the facts from the binding, the keyboard, accessibility (axe-core), the speed of
// typing and a transcript that grows without end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { base, here, outdir, examplesdir, open, close, shot, outcome, loadexample, edit, clickline, lineswith, hover,
  consoletext, outputof, vorn, puppeteer } from './page.mjs';
import { launchchromium } from './chromium.mjs';

const axepath = path.join(here, '../node_modules/axe-core/axe.min.js');

// The violations of impact serious or critical axe-core finds on the page as it stands.
async function accessible(page, state) {
  if (!await page.evaluate(() => 'axe' in window)) await page.addScriptTag({ path: axepath });
  const found = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(found, [], `axe-core on ${state}`);
}

// Whether an element (or the rectangle a function of the page gives) is inside the viewport
// and inside every box around it that clips what it holds, by its bounding box.
async function insight(page, find) {
  return page.evaluate((source) => {
    const rect = new Function(`return (${source})();`)();
    if (!rect) return { ok: false, why: 'not found' };
    const { el, box } = rect;
    const inside = (r, c) => r.top >= c.top - 1 && r.bottom <= c.bottom + 1 && r.left >= c.left - 1 && r.right <= c.right + 1;
    if (box.width === 0 && box.height === 0) return { ok: false, why: 'no box' };
    if (!inside(box, { top: 0, left: 0, bottom: window.innerHeight, right: window.innerWidth })) return { ok: false, why: `outside the viewport: ${JSON.stringify(box)}` };
    for (let e = el.parentElement; e; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      if (!inside(box, e.getBoundingClientRect())) return { ok: false, why: `clipped by ${e.tagName}#${e.id}.${e.className}` };
    }
    return { ok: true };
  }, find.toString());
}

// Finders for insight: the console's last line of text, a marked line of the program, the
// first problem's text.
const lastconsoleline = () => {
  const pre = document.getElementById('console');
  const node = pre.lastChild;
  if (!node) return null;
  const text = node.textContent;
  const end = text.replace(/\n+$/, '').length;
  const range = document.createRange();
  range.setStart(node, end - 1);
  range.setEnd(node, end);
  return { el: pre, box: range.getBoundingClientRect() };
};
// The program's line where core 1 stands (its start: a line is as wide as the longest).
const coreoneline = () => {
  const el = document.querySelector('#source .cm-line.pc1');
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return { el, box: { top: r.top, bottom: r.bottom, left: r.left, right: r.left + 1, width: 1, height: r.height } };
};
const firstproblem = () => {
  const el = document.querySelector('#problems li pre');
  if (!el?.firstChild) return null;
  const range = document.createRange();
  range.setStart(el.firstChild, 0);
  range.setEnd(el.firstChild, el.textContent.indexOf('\n'));
  const r = range.getClientRects()[0];
  return { el, box: r };
};
const errormark = () => {
  const el = document.querySelector('#source .cm-lintRange-error');
  return el && { el, box: el.getBoundingClientRect() };
};

// Lets the page's downloads go into a folder.
async function downloadsto(page, dir) {
  const cdp = await page.browser().target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, browserContextId: page.ctx.id });
}

// Types text into the program's editor key by key, at the end of its text.
async function typein(page, text, delay = 0) {
  await page.evaluate(() => {
    const view = window.studio.source.view;
    view.focus();
    view.dispatch({ selection: { anchor: view.state.doc.length } });
  });
  await page.keyboard.type(text, { delay });
}

const sourcetext = (page) => page.evaluate(() => window.studio.source.text());
const statusline = (page) => page.$eval('#status', (e) => e.textContent);

// ---------------------------------------------------------------- layout

const sizes = [
  { name: '1280x720', viewport: { width: 1280, height: 720 }, fits: true },
  { name: '1920x1080', viewport: { width: 1920, height: 1080 }, fits: true },
  { name: '800x900', viewport: { width: 800, height: 900 }, tabs: true },
  // 200% zoom of a 1280x720 screen: a 640x360 CSS viewport at two device pixels each.
  { name: 'zoom-200', viewport: { width: 640, height: 360, deviceScaleFactor: 2 }, tabs: true },
];

test('the workspace fits the window: the current line, the output and an error in sight', async (t) => {
  for (const size of sizes) {
    await t.test(size.name, async () => {
      const page = await open(base, size.viewport);
      const file = await loadexample(page, 'dualcore.vn');
      assert.equal(file, 'dualcore.vn');
      assert.equal(await page.$eval('#pane-tabs', (e) => getComputedStyle(e).display !== 'none'), Boolean(size.tabs), 'tabs on narrow windows only');
      // At a breakpoint: the line it stopped at is in sight.
      await clickline(page, '#source', 21);
      await page.keyboard.press('F8');
      assert.equal(await outcome(page), 'breakpoint');
      assert.deepEqual(await insight(page, coreoneline), { ok: true }, 'the breakpoint\'s line');
      await shot(page, `layout-${size.name}-breakpoint`);
      // Run to the end: the console's last line and the line each core ended on.
      await clickline(page, '#source', 21);
      await page.keyboard.press('F5');
      assert.equal(await outcome(page), 'stopped');
      assert.deepEqual(await insight(page, lastconsoleline), { ok: true }, 'the console\'s last line');
      assert.deepEqual(await insight(page, () => ({ el: document.getElementById('status'), box: document.getElementById('status').getBoundingClientRect() })), { ok: true }, 'the run report');
      await shot(page, `layout-${size.name}-run`);
      if (size.fits) {
        const scroll = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight, innerWidth, innerHeight]);
        assert.ok(scroll[0] <= scroll[2] && scroll[1] <= scroll[3], `the page scrolls: ${scroll}`);
        // The three panes side by side, the console under the program.
        const boxes = await page.evaluate(() => Object.fromEntries(['program-pane', 'assembly-pane', 'machine-pane', 'console-pane']
          .map((id) => [id, document.getElementById(id).getBoundingClientRect().toJSON()])));
        assert.ok(boxes['program-pane'].right <= boxes['assembly-pane'].left && boxes['assembly-pane'].right <= boxes['machine-pane'].left);
        assert.ok(boxes['console-pane'].top >= boxes['program-pane'].bottom && boxes['console-pane'].left <= boxes['program-pane'].left);
      }
      await accessible(page, `a run at ${size.name}`);
      // A failed build: its text and its place in the program in sight.
      await edit(page, 'main()\n  print 5\n');
      assert.deepEqual(await insight(page, firstproblem), { ok: true }, 'the error\'s text');
      assert.deepEqual(await insight(page, errormark), { ok: true }, 'the error\'s place in the program');
      await shot(page, `layout-${size.name}-error`);
      await accessible(page, `an error at ${size.name}`);
      await close(page);
    });
  }
});

test('splitters resize the panes by pointer and by keyboard, and the sizes are kept', async () => {
  const page = await open(base, { width: 1280, height: 720 });
  const width = () => page.$eval('#program-pane', (e) => e.getBoundingClientRect().width);
  const before = await width();
  const bar = await page.$('#split-program');
  const box = await bar.boundingBox();
  await page.mouse.move(box.x + 3, box.y + 100);
  await page.mouse.down();
  await page.mouse.move(box.x + 103, box.y + 100, { steps: 4 });
  await page.mouse.up();
  const dragged = await width();
  assert.ok(Math.abs(dragged - before - 100) <= 2, `dragged from ${before} to ${dragged}`);
  await page.focus('#split-program');
  await page.keyboard.press('ArrowLeft');
  assert.ok(await width() < dragged, 'the left arrow narrows the program');
  const kept = await width();
  const height = () => page.$eval('#console-pane', (e) => e.getBoundingClientRect().height);
  const console0 = await height();
  await page.focus('#split-console');
  await page.keyboard.press('ArrowUp');
  assert.ok(await height() > console0, 'the up arrow makes the console taller');
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  assert.ok(Math.abs(await width() - kept) <= 1, 'the size is kept across a reload');
  await close(page);
});

// ---------------------------------------------------------------- files

test('files are kept in the browser, several open at once, and a reload restores them', async (t) => {
  const page = await open();
  const names = () => page.$$eval('#file-tabs .file-tab', (tabs) => tabs.map((b) => b.textContent));
  const typed = 'main()\n  x = 1  \n\n  print("grüße ✓", x)';
  await t.test('typed text is restored exactly, and so is the file shown', async () => {
    await page.click('#new-file');
    assert.equal(await page.evaluate(() => window.studio.name), 'untitled.vn');
    await typein(page, typed);
    assert.equal(await sourcetext(page), typed, 'the blanks typed stand once');
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    assert.equal(await page.evaluate(() => window.studio.name), 'untitled.vn');
    assert.equal(await sourcetext(page), typed);
    assert.deepEqual(await names(), ['helloworld.vn', 'untitled.vn']);
  });
  await t.test('an example opens as a file of its own, twice with a suffix, and keeps the user\'s file', async () => {
    assert.equal(await loadexample(page, 'sieve.vn'), 'sieve.vn');
    assert.equal(await loadexample(page, 'sieve.vn'), 'sieve-2.vn');
    assert.deepEqual(await names(), ['helloworld.vn', 'untitled.vn', 'sieve.vn', 'sieve-2.vn']);
    await page.evaluate(() => [...document.querySelectorAll('#file-tabs .file-tab')].find((b) => b.textContent === 'untitled.vn').click());
    assert.equal(await sourcetext(page), typed);
    assert.equal(await page.$eval('#example', (e) => e.value), '', 'the menu goes back to its title');
  });
  await t.test('a file closed stays kept and is reopened; a rename with a taken name gets a suffix', async () => {
    await page.click('#file-tabs li:nth-child(3) .close-file');
    assert.deepEqual(await names(), ['helloworld.vn', 'untitled.vn', 'sieve-2.vn']);
    assert.equal(await page.$eval('#reopen', (e) => e.hidden), false);
    await page.select('#reopen', 'sieve.vn');
    assert.equal(await page.evaluate(() => window.studio.name), 'sieve.vn');
    await page.$eval('#file-name', (e) => { e.value = 'mine.vn'; e.dispatchEvent(new Event('change')); });
    assert.ok((await names()).includes('mine.vn'));
    await page.$eval('#file-name', (e) => { e.value = 'untitled.vn'; e.dispatchEvent(new Event('change')); });
    assert.equal(await page.evaluate(() => window.studio.name), 'untitled-2.vn');
    assert.match(await page.$eval('#notice-text', (e) => e.textContent), /untitled\.vn is taken: the file is now untitled-2\.vn/);
    // Kind renames the file to its extension.
    await page.select('#kind', 's');
    assert.equal(await page.evaluate(() => window.studio.name), 'untitled-2.s');
  });
  await t.test('delete asks once: no keeps the file, yes removes it for good', async () => {
    const asked = [];
    const answer = { yes: false };
    const handler = async (d) => { asked.push(d.message()); await (answer.yes ? d.accept() : d.dismiss()); };
    page.on('dialog', handler);
    await page.click('#delete-file');
    assert.ok((await names()).includes('untitled-2.s'));
    answer.yes = true;
    await page.click('#delete-file');
    page.off('dialog', handler);
    assert.equal(asked.length, 2);
    assert.match(asked[0], /^Delete untitled-2\.s\?/);
    assert.ok(!(await names()).includes('untitled-2.s'));
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    assert.ok(!(await names()).includes('untitled-2.s'), 'gone after a reload too');
  });
  await t.test('files open from disk by the picker and by dropping them', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-open-'));
    fs.writeFileSync(path.join(dir, 'picked.s'), fs.readFileSync(path.join(examplesdir, 'asm-loop.s')));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-file')]);
    await chooser.accept([path.join(dir, 'picked.s')]);
    await page.waitForFunction(() => window.studio.name === 'picked.s');
    await page.click('#run');
    assert.equal(await outcome(page), 'stopped');
    assert.equal(await consoletext(page), outputof('asm-loop.s'));
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(['main()\n  print("dropped\\n")\n'], 'dropped.vn'));
      document.getElementById('source').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => window.studio.name === 'dropped.vn');
    await page.click('#run');
    assert.equal(await consoletext(page), 'dropped\n');
    fs.rmSync(dir, { recursive: true });
  });
  await t.test('the source, its assembly, object file and listing save to disk', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-save-'));
    await downloadsto(page, dir);
    await loadexample(page, 'dualcore.vn');
    const r = await page.evaluate(() => window.studio.result);
    for (const what of ['source', 'assembly', 'object', 'listing']) {
      await page.click('#save-menu summary');
      await page.click(`#save-${what}`);
    }
    const expected = { 'dualcore.vn': fs.readFileSync(path.join(examplesdir, 'dualcore.vn'), 'latin1'),
      [r.names.assembly]: r.assembly, [r.names.object]: r.object, [r.names.listing]: r.listing };
    assert.deepEqual(Object.keys(expected).slice(1, 3), ['dualcore.s', 'dualcore.obj']);
    for (const [name, text] of Object.entries(expected)) {
      // The browser makes the file first and writes it after: wait for its whole length.
      const file = path.join(dir, name);
      const whole = () => fs.existsSync(file) && fs.statSync(file).size >= Buffer.byteLength(text, 'latin1');
      for (let k = 0; k < 200 && !whole(); k++) await new Promise((resolve) => setTimeout(resolve, 50));
      assert.equal(fs.readFileSync(file, 'latin1'), text, name);
    }
    // The object file saved runs on the command line as the example does.
    assert.equal(vorn('run', path.join(dir, 'dualcore.obj'), ['--raw']).out.replace(/^load [^\n]*\n/, ''), vorn('run', path.join(examplesdir, 'dualcore.vn'), ['--raw']).out.replace(/^load [^\n]*\n/, ''));
    fs.rmSync(dir, { recursive: true });
  });
  await close(page);
});

test('storage that is full or blocked is said, and the page goes on working', async (t) => {
  const cases = [
    { name: 'full', prepare: () => { Storage.prototype.setItem = function setItem(k) { if (k.startsWith('vorn-studio:file')) throw new DOMException('full', 'QuotaExceededError'); }; }, words: /storage for this page is full/ },
    { name: 'blocked', prepare: () => { Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('blocked', 'SecurityError'); } }); }, words: /storage is blocked/ },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const page = await open(base, undefined, { before: c.prepare });
      await page.click('#new-file');
      await typein(page, 'main()\n  print(7)\n');
      await page.evaluate(() => window.studio.store.flush());
      assert.match(await page.$eval('#notice-text', (e) => e.textContent), c.words);
      assert.equal(await page.$eval('#notice', (e) => e.hidden), false);
      await page.waitForFunction(() => window.studio.result?.ok);
      await page.click('#run');
      assert.equal(await consoletext(page), '7');
      await shot(page, `storage-${c.name}`);
      await close(page);
    });
  }
});

// ---------------------------------------------------------------- share links

test('share links: key=value pairs, a name, the old form, a broken link and one too long', async (t) => {
  const text = '// grüße, vorn ✓\nmain()\n  print("shared\\n")\n';
  await t.test('a link carries the program and its name, and opens as a new file', async () => {
    const page = await open();
    await page.click('#new-file');
    await page.$eval('#file-name', (e) => { e.value = 'greet.vn'; e.dispatchEvent(new Event('change')); });
    await edit(page, text);
    await page.click('#share');
    const link = await page.evaluate(() => window.studio.sharedlink);
    assert.equal(await page.evaluate(() => window.location.href), link);
    const fields = new URLSearchParams(link.slice(link.indexOf('#') + 1));
    assert.deepEqual([...fields.keys()], ['src', 'name']);
    assert.doesNotMatch(fields.get('src'), /[=+/]/, 'base64url without padding');
    assert.equal(Buffer.from(fields.get('src'), 'base64url').toString('utf8'), text);
    assert.equal(fields.get('name'), 'greet.vn');
    // Opened where a file of that name is open already, it gets a suffix.
    await page.evaluate(() => history.replaceState(null, '', window.location.pathname));
    await page.goto(link);
    await page.waitForFunction(() => window.studio.name !== 'greet.vn');
    assert.equal(await page.evaluate(() => window.studio.name), 'greet-2.vn');
    assert.equal(await page.evaluate(() => window.location.hash), '', 'the link leaves the address once read');
    await close(page);
    const shared = await open(link);
    assert.equal(await shared.evaluate(() => window.studio.name), 'greet.vn');
    assert.equal(await sourcetext(shared), text);
    await shared.click('#run');
    assert.equal(await outcome(shared), 'stopped');
    assert.equal(await consoletext(shared), 'shared\n');
    await close(shared);
  });
  await t.test('an old #src= link opens as shared.vn', async () => {
    const page = await open(`${base}#src=${Buffer.from(text).toString('base64url')}`);
    assert.equal(await page.evaluate(() => window.studio.name), 'shared.vn');
    assert.equal(await sourcetext(page), text);
    await close(page);
  });
  for (const [name, hash, words] of [
    ['a program cut short', '#src=bWFpbigp', /not base64url of UTF-8 text/],
    ['no program', '#name=x.vn', /holds no program/],
    ['no pair', '#src', /is no key=value pair/],
  ]) {
    await t.test(`a link that cannot be read says so: ${name}`, async () => {
      const page = await open(`${base}${hash.replace('bWFpbigp', '_w')}`);
      assert.match(await page.$eval('#notice-text', (e) => e.textContent), /The link's program could not be read/);
      assert.match(await page.$eval('#notice-text', (e) => e.textContent), words);
      assert.equal(await page.evaluate(() => window.studio.name), 'helloworld.vn', 'the page opens as it would without the link');
      await close(page);
    });
  }
  await t.test('a link above 64 KB is not made: the file is offered for download instead', async () => {
    const page = await open();
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-share-'));
    await downloadsto(page, dir);
    await page.click('#new-file');
    const big = `main()\n${'  x = 1\n'.repeat(7000)}`;
    await edit(page, big);
    await page.click('#share');
    const notice = await page.$eval('#notice-text', (e) => e.textContent);
    assert.match(notice, /would be \d+ KB long, more than browsers open \(64 KB\)/);
    assert.equal(await page.evaluate(() => window.location.hash), '');
    assert.doesNotMatch(await statusline(page), /copied/);
    await page.click('#notice-save');
    const file = path.join(dir, 'untitled.vn');
    for (let k = 0; k < 100 && !fs.existsSync(file); k++) await new Promise((resolve) => setTimeout(resolve, 50));
    assert.equal(fs.readFileSync(file, 'utf8'), big);
    await shot(page, 'share-too-long');
    fs.rmSync(dir, { recursive: true });
    await close(page);
  });
});

// ---------------------------------------------------------------- the editor

test('the editor fits the language', async (t) => {
  const page = await open();
  await page.click('#new-file');
  await t.test('Enter indents to the block\'s level once; typed blanks replace it', async () => {
    await typein(page, 'f(a)\nwhile (a > 0)\na = a - 1\n');
    assert.equal(await sourcetext(page), 'f(a)\n  while (a > 0)\n    a = a - 1\n    ');
    await edit(page, '');
    // A guide's example typed with its own blanks stands as it was written.
    const guide = 'main()\n  i = 1\n  while (i <= 3)\n    if (i == 2)\n      print("two ")\n    else\n      print(i, " ")\n    i = i + 1\n\n  print("done\\n")';
    await typein(page, guide);
    assert.equal(await sourcetext(page), guide);
    await page.waitForFunction(() => window.studio.result?.ok);
    await page.click('#run');
    assert.equal(await consoletext(page), '1 two 3 done\n');
    // One line that holds its body opens no block.
    await edit(page, '');
    await typein(page, 'main()\nif (1) print(1)\n');
    assert.equal(await sourcetext(page), 'main()\n  if (1) print(1)\n  ');
  });
  await t.test('pasted text stands as it was copied', async () => {
    await edit(page, '');
    await typein(page, 'main()\n');
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', '  x = 1\n  print(x)\n');
      window.studio.source.view.contentDOM.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    assert.equal(await sourcetext(page), 'main()\n  x = 1\n  print(x)\n');
  });
  await t.test('Tab and Shift-Tab indent and dedent by two blanks; Escape then Tab leaves the editor', async () => {
    await edit(page, 'main()\nprint(1)\n');
    await page.evaluate(() => {
      const view = window.studio.source.view;
      view.focus();
      view.dispatch({ selection: { anchor: view.state.doc.line(2).from + 3 } });
    });
    await page.keyboard.press('Tab');
    assert.equal(await sourcetext(page), 'main()\n  print(1)\n');
    await page.keyboard.press('Tab');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await sourcetext(page), 'main()\n  print(1)\n');
    assert.ok(await page.evaluate(() => window.studio.source.view.hasFocus));
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => window.studio.source.view.hasFocus), false, 'the focus left the editor');
    assert.equal(await sourcetext(page), 'main()\n  print(1)\n');
  });
  await t.test('tabs are shown, indentation has guides, parentheses match, Ctrl-/ comments a line', async () => {
    await edit(page, 'main()\n\tx = (1 + 2)\n  print(x)\n');
    assert.ok(await page.$('#source .cm-tab-shown'), 'a tab is shown');
    assert.ok(await page.$('#source .cm-indent-guide'), 'indentation guides');
    await page.evaluate(() => {
      const view = window.studio.source.view;
      view.focus();
      view.dispatch({ selection: { anchor: view.state.doc.line(2).from + 5 } });
    });
    assert.deepEqual(await page.$$eval('#source .cm-matchingBracket', (e) => e.map((x) => x.textContent)), ['(', ')']);
    await page.keyboard.down('Control');
    await page.keyboard.press('/');
    await page.keyboard.up('Control');
    assert.equal(await sourcetext(page), 'main()\n\t// x = (1 + 2)\n  print(x)\n');
  });
  await t.test('a text\'s kind is found when its name has none, and a wrong Kind is named in the hint', async () => {
    const asm = fs.readFileSync(path.join(examplesdir, 'asm-loop.s'), 'latin1');
    await page.$eval('#file-name', (e) => { e.value = 'loop'; e.dispatchEvent(new Event('change')); });
    await edit(page, asm);
    assert.equal(await page.$eval('#kind', (e) => e.value), 's');
    assert.equal(await page.evaluate(() => window.studio.result.ok), true);
    await page.select('#kind', 'vn');
    assert.equal(await page.evaluate(() => window.studio.name), 'loop.vn');
    const problems = await page.$eval('#problems', (e) => e.textContent);
    assert.match(problems, /loop\.vn:/, 'the diagnostic names the file shown');
    assert.match(problems, /looks like an assembly text \(\.s\), but loop\.vn is read as a source \(\.vn\): choose that Kind/);
  });
  await t.test('the checks\' warnings stand in the problems and at their lines', async () => {
    await page.select('#kind', 'vn');
    await edit(page, 'main()\n  unused = 4\n  print(1)\n');
    await page.waitForFunction(() => window.studio.result?.ok);
    const warning = await page.$eval('#problems li.warning', (e) => e.textContent);
    assert.match(warning, /warning/);
    assert.ok(await page.$('#source .cm-lintRange-warning'), 'underlined in the program');
    assert.ok(await page.$('#source .cm-lint-marker-warning'), 'marked in the gutter');
  });
  await close(page);
});

test('F6 pauses a run from anywhere, the editor included', async () => {
  const page = await open();
  await page.click('#new-file');
  await edit(page, 'main()\n  i = 0\n  while (1)\n    i = i + 1\n');
  await page.$eval('#limit', (e) => { e.value = e.max; e.dispatchEvent(new Event('change')); });
  await page.evaluate(() => window.studio.source.view.focus());
  await page.keyboard.press('F5');
  await page.waitForFunction(() => document.body.dataset.outcome === 'running');
  assert.equal(await page.$eval('#core0-title', (e) => e.textContent), 'core 0: running');
  await page.keyboard.press('F6');
  await page.waitForFunction(() => document.body.dataset.outcome === 'paused');
  assert.ok(await page.evaluate(() => window.studio.source.view.hasFocus), 'the focus stayed in the editor');
  await close(page);
});

// ---------------------------------------------------------------- words

test('the run and each core are said in the words of the binding\'s table', async () => {
  const page = await open();
  // The binding's table is the table of outcomes: each row's studio words, by scope and key.
  const table = await page.evaluate(() => JSON.parse(window.studio.vorn.facts()).standings);
  const words = (scope, key, core = 0) => {
    const row = table.find((r) => r.scope === scope && r.key === key) ?? table.find((r) => r.scope === 'live' && r.key === key);
    assert.ok(row, `${scope} ${key} is in the table`);
    return row.words.replace('{other}', String(1 - core));
  };
  assert.ok(table.length >= 13 && table.every((r) => r.words), 'every outcome has the studio\'s words');
  const titles = () => page.$$eval('.core h3', (hs) => hs.map((h) => h.textContent));
  await loadexample(page, 'dualcore.vn');
  assert.deepEqual(await titles(), [`core 0: ${words('core', 'ready')}`, `core 1: ${words('core', 'none')}`]);
  assert.equal(await statusline(page), words('run', 'ready'));
  await page.click('#step');
  assert.deepEqual(await titles(), [`core 0: ${words('core', 'paused')}`, `core 1: ${words('core', 'none')}`]);
  assert.match(await statusline(page), new RegExp(`^${words('run', 'paused')} after 1 \\+ 0 instructions$`));
  await clickline(page, '#source', 21);
  await page.click('#continue');
  assert.equal(await outcome(page), 'breakpoint');
  assert.equal((await titles())[1], `core 1: ${words('core', 'breakpoint')}`);
  assert.ok((await statusline(page)).startsWith(`${words('run', 'breakpoint')}: core 1 at `));
  await clickline(page, '#source', 21);
  await page.click('#run');
  assert.equal(await outcome(page), 'stopped');
  assert.deepEqual(await titles(), [`core 0: ${words('core', 'stopped')}`, `core 1: ${words('core', 'stopped')}`]);
  assert.ok((await statusline(page)).startsWith(`${words('run', 'stopped')} after `));
  const facts = await page.$$eval('.core .facts', (ps) => ps.map((p) => p.textContent));
  for (const f of facts) assert.doesNotMatch(f, / in /, `a core that stopped is in no function: ${f}`);
  // A run-time error on core 1 while core 0 still runs, and the limit.
  await page.click('#new-file');
  await page.select('#kind', 's');
  await edit(page, '.symbol\n.code 100\n  trap r0 #15\n:spin jmp spin\n:b mov r1 #0\n  div r2 r1 r1\n  trap r0 #0\n.data 20\n  b\n.end\n');
  await page.click('#run');
  assert.equal(await outcome(page), 'fault');
  assert.deepEqual(await titles(), [`core 0: ${words('core', 'running', 0)}`, `core 1: ${words('core', 'error')}`]);
  assert.equal((await titles())[0], 'core 0: still running when core 1 ended the run');
  assert.ok((await statusline(page)).startsWith(`${words('run', 'fault')}: `));
  await page.$eval('#limit', (e) => { e.value = '5'; e.dispatchEvent(new Event('change')); });
  await edit(page, '.symbol\n.code 100\n:spin jmp spin\n.data 5000\n.end\n');
  await page.click('#run');
  assert.equal(await outcome(page), 'limit');
  assert.deepEqual(await titles(), [`core 0: ${words('core', 'limit')}`, `core 1: ${words('core', 'none')}`]);
  assert.ok((await statusline(page)).startsWith(`${words('run', 'limit')}: `));
  // While the page runs the machine, the live word of the table.
  await page.$eval('#limit', (e) => { e.value = '100000000'; e.dispatchEvent(new Event('change')); });
  await page.click('#run');
  await page.waitForFunction(() => document.body.dataset.outcome === 'running');
  assert.equal((await titles())[0], `core 0: ${words('live', 'running')}`);
  await page.click('#pause');
  await page.waitForFunction(() => document.body.dataset.outcome === 'paused');
  await close(page);
});

// ---------------------------------------------------------------- stepping by statements

test('step over and step out by the engine, with the call stack and its locals', async () => {
  const page = await open();
  await loadexample(page, 'factorial.vn');
  const where = () => page.evaluate(() => ({ line: window.studio.state.cores[0].sourceLine, fn: window.studio.state.cores[0].function }));
  const frames = () => page.$$eval('#frames .frame', (fs) => fs.map((f) => ({ fn: f.querySelector('.fn').textContent,
    locals: Object.fromEntries([...f.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent])) })));
  // Into the call of line 28, where main calls fact; its frame stands above main's.
  for (const line of [26, 27, 28, 21]) {
    await page.click('#step-line');
    assert.equal((await where()).line, line);
  }
  const inner = await frames();
  assert.deepEqual(inner.map((f) => f.fn), ['fact', 'main']);
  assert.ok('n' in inner[0].locals, `fact's locals: ${JSON.stringify(inner[0].locals)}`);
  await shot(page, 'call-stack');
  // Out: back in main, in the statement that called.
  await page.click('#step-out');
  assert.deepEqual(await where(), { line: 28, fn: 'main' });
  assert.deepEqual((await frames()).map((f) => f.fn), ['main']);
  // Over: main's next statement, its call run through.
  await page.click('#step-over');
  assert.equal((await where()).fn, 'main');
  assert.equal((await where()).line, 29);
  await close(page);
});

// ---------------------------------------------------------------- facts

test('the page takes every machine fact from the binding, whose tables the page shows', async () => {
  const page = await open();
  const facts = await page.evaluate(() => JSON.parse(window.studio.vorn.facts()));
  // No file of the page's own holds a value of the tables.
  const files = [...fs.readdirSync(path.join(here, '../src')).map((f) => path.join(here, '../src', f)), path.join(here, '../index.html')];
  const numbers = [facts.memorySize - 1, facts.heapStart, facts.defaultLimit, facts.objectMagic, facts.largestLimit].map(String);
  const words = new Set([...facts.mnemonics.map((m) => m.name), ...facts.keywords, ...facts.sections]);
  for (const file of files) {
    const text = fs.readFileSync(file, 'utf8');
    for (const n of numbers) assert.doesNotMatch(text, new RegExp(`(^|[^0-9])${n}([^0-9]|$)`), `${path.basename(file)} holds ${n}`);
    if (!file.endsWith('.js')) continue;
    // A string that names an element of the page (element('div')) is no word of the languages.
    for (const m of text.matchAll(/(['"`])((?:\\.|(?!\1)[^\\])*)\1/g)) {
      const tagname = /(createElement|element)\(\s*$/.test(text.slice(Math.max(0, m.index - 20), m.index));
      assert.ok(tagname || !words.has(m[2].toLowerCase()), `${path.basename(file)} holds the word '${m[2]}' of the languages`);
    }
  }
  // What the page shows is the tables'.
  assert.equal(await page.$eval('#limit', (e) => e.value), String(facts.defaultLimit));
  assert.equal(await page.$eval('#limit', (e) => e.max), String(facts.largestLimit));
  assert.equal(await page.$eval('#address', (e) => e.max), String(facts.memorySize - 1));
  const heads = await page.$$eval('#core0-regs th', (ths) => ths.map((th) => th.textContent));
  const expected = facts.registerNumbers.map((r, k) => (facts.registers[k] === r ? r : `${r} ${facts.registers[k]}`));
  assert.deepEqual([...heads].sort(), [...expected].sort());
  const heap = await page.$$eval('.region', (rs) => rs.map((r) => ({ title: r.querySelector('h3').textContent, first: r.querySelector('.word')?.dataset.address })));
  assert.ok(heap.some((r) => r.title.startsWith(`heap from ${facts.heapStart}`) && r.first === String(facts.heapStart)), JSON.stringify(heap));
  // The editors colour every keyword, mnemonic and section as the languages have them.
  const weights = (n) => page.evaluate((count) => {
    const view = window.studio.source.view;
    const list = [];
    for (let k = 1; k <= count; k++) {
      const { node } = view.domAtPos(view.state.doc.line(k).from + 1);
      list.push(getComputedStyle(node.nodeType === 1 ? node : node.parentElement).fontWeight);
    }
    return list;
  }, n);
  await page.click('#new-file');
  await edit(page, facts.keywords.join('\n'));
  assert.deepEqual(await weights(facts.keywords.length), facts.keywords.map(() => '700'), 'each keyword is bold');
  const asmwords = [...facts.sections, ...facts.mnemonics.map((m) => m.name)];
  await page.$eval('#file-name', (e) => { e.value = 'words.s'; e.dispatchEvent(new Event('change')); });
  await edit(page, asmwords.join('\n'));
  assert.deepEqual(await weights(asmwords.length), asmwords.map(() => '700'), 'each mnemonic and section is bold');
  // A text that starts with the object file's magic number is taken as one.
  await page.$eval('#file-name', (e) => { e.value = 'twocores'; e.dispatchEvent(new Event('change')); });
  await edit(page, fs.readFileSync(path.join(examplesdir, 'twocores.obj'), 'latin1'));
  assert.equal(await page.$eval('#kind', (e) => e.value), 'obj');
  await close(page);
});

// ---------------------------------------------------------------- transcripts without end

test('a program that prints without end: what the page keeps is capped, and the cut is said', async () => {
  const page = await open();
  await page.click('#new-file');
  await edit(page, `main()\n  while (1)\n    print("${'x'.repeat(60)}\\n")\n`);
  await page.$eval('#limit', (e) => { e.value = e.max; e.dispatchEvent(new Event('change')); });
  await page.click('#run');
  await page.waitForFunction(() => window.studio.state?.cut === true, { timeout: 60000 });
  await new Promise((resolve) => setTimeout(resolve, 500));  // it runs on past the cap
  await page.click('#pause');
  await page.waitForFunction(() => document.body.dataset.outcome === 'paused');
  const kept = await page.evaluate(() => ({ cap: JSON.parse(window.studio.vorn.facts()).outputKept, console: window.studio.consoletext.length,
    transcript: window.studio.transcript.length, printed: window.studio.state.printed, shown: document.getElementById('console').textContent.length,
    cut: document.getElementById('cut').textContent, hidden: document.getElementById('cut').hidden }));
  assert.ok(kept.printed > kept.cap, `printed ${kept.printed}`);
  assert.ok(kept.console <= kept.cap && kept.transcript <= kept.cap && kept.shown <= kept.cap, JSON.stringify(kept));
  assert.equal(kept.hidden, false);
  assert.match(kept.cut, new RegExp(`^Output cut: the page keeps the first ${kept.cap} bytes a run prints, and this run has printed \\d+\\.$`));
  assert.match(await statusline(page), /^paused after/);
  await shot(page, 'output-cut');
  await close(page);
});

// ---------------------------------------------------------------- typing

test('typing a 60-line program key by key: no keystroke takes more than 16 ms', async (t) => {
  // A browser of its own that draws a frame as soon as there is one to draw: headless
  // Chromium otherwise holds each frame for its clock, and every keystroke of a plain text
  // box lasts 24 to 32 ms in Event Timing, whatever the page does.
  const fast = await launchchromium(puppeteer, ['--disable-gpu-vsync', '--disable-frame-rate-limit']);
  t.after(() => fast.close());
  const ctx = await fast.createBrowserContext();
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.ctx = ctx;
  await page.setViewport({ width: 1280, height: 720 });
  await page.evaluateOnNewDocument(() => localStorage.setItem('vorn-studio:helped', 'yes'));
  await page.goto(base);
  await page.waitForSelector('body[data-ready]');
  await page.click('#new-file');
  await page.evaluate(() => {
    window.keystrokes = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        if (['keydown', 'input'].includes(e.name)) {
          window.keystrokes.push({ name: e.name, duration: e.duration, handled: e.processingEnd - e.processingStart });
        }
      }
    }).observe({ type: 'event', durationThreshold: 16, buffered: true });
    window.keydowns = 0;
    document.addEventListener('keydown', () => window.keydowns++, true);
  });
  const lines = ['main()', '  total = 0'];
  for (let k = 0; lines.length < 59; k++) lines.push(`  total = total + ${k} * ${k % 7}`);
  lines.push('  print(total, "\\n")');
  const program = lines.join('\n');
  assert.equal(program.split('\n').length, 60);
  await typein(page, program);
  await new Promise((resolve) => setTimeout(resolve, 400));  // the last entries come in, the build runs
  assert.equal(await sourcetext(page), program);
  const { entries, keys } = await page.evaluate(() => ({ entries: window.keystrokes, keys: window.keydowns }));
  assert.ok(keys >= program.length, `${keys} keys`);
  const worst = Math.max(0, ...entries.map((e) => e.duration));
  const handled = Math.max(0, ...entries.map((e) => e.handled));
  // An entry lasts from the key until the browser has shown the next frame, and headless
  // Chromium's frames come as its scheduler sends them, whatever the page does: a key that
  // comes just after a frame waits for the one after. So the same keys typed into a plain
  // textarea of the same page at the same time measure the browser's own time. The page's
  // own part, its handlers' time, is held to 16 ms; the whole entry to 16 ms, or to what the
  // plain textarea took when the browser itself took longer, with one step of the entries'
  // rounding (8 ms) for the frame a key may just miss.
  const plain = await page.evaluate(() => {
    const area = document.createElement('textarea');
    area.id = 'plain';
    area.style = 'position: fixed; left: 0; top: 0; width: 200px; height: 100px; z-index: 99';
    document.body.append(area);
    area.focus();
    window.keystrokes = [];
    return true;
  });
  assert.ok(plain);
  await page.keyboard.type(program.slice(0, 600));
  await new Promise((resolve) => setTimeout(resolve, 400));
  const baseline = await page.evaluate(() => {
    document.getElementById('plain').remove();
    return Math.max(0, ...window.keystrokes.map((e) => e.duration));
  });
  const bound = Math.max(16, baseline) + 8;
  const load = os.loadavg()[0];
  console.log(`# typing: ${keys} keys, ${entries.length} events of 16 ms or more, the longest ${worst} ms, ` +
              `its handlers at most ${handled.toFixed(1)} ms; a plain textarea's longest ${baseline} ms; ` +
              `load ${load.toFixed(1)} on ${os.cpus().length} processors`);
  fs.writeFileSync(path.join(outdir, 'typing.json'), JSON.stringify({ keys, worst, handled, baseline, load, entries }, null, 2));
  assert.ok(handled <= 16, `a keystroke's handlers took ${handled} ms: ${JSON.stringify(entries.filter((e) => e.handled > 16))}`);
  assert.ok(worst <= bound, `a keystroke took ${worst} ms, a plain textarea's at most ${baseline} ms: ` +
                            JSON.stringify(entries.filter((e) => e.duration > bound)));
  await page.waitForFunction(() => window.studio.result?.ok);
  await page.click('#run');
  const total = lines.slice(2, 59).reduce((s, l) => { const [, a, b] = /(\d+) \* (\d+)/.exec(l); return s + Number(a) * Number(b); }, 0);
  assert.equal(await consoletext(page), `${total}\n`);
  // The measure sees a slow keystroke: one that a handler holds for 40 ms is caught.
  await page.evaluate(() => document.addEventListener('keydown', () => { const t = performance.now(); while (performance.now() - t < 40); }, { once: true }));
  await page.keyboard.press('a');
  await page.waitForFunction(() => window.keystrokes.some((e) => e.name === 'keydown' && e.duration >= 40 && e.handled >= 40));
  await close(page);
});

// ---------------------------------------------------------------- the keyboard, the first look

test('every control is reached, and worked, by keyboard alone', async () => {
  const page = await open(base, { width: 1280, height: 720 });
  await loadexample(page, 'asm-loop.s');
  await page.click('#file-tabs li:first-child .close-file');  // a closed file, so that the menu of closed files shows
  // Every control in sight (the save menu's are reached once it is opened, below).
  const controls = await page.$$eval('button, select, input:not([hidden]), summary, [role=separator], [role=slider]',
    (list) => list.filter((e) => e.getClientRects().length > 0 && !e.closest('.menu-items, dialog, .notice')).map((e) => e.id || e.className || e.textContent));
  const panes = ['source', 'assembly', 'listing', 'console'];
  const reached = new Set();
  await page.focus('#example');
  for (let k = 0; k < 80; k++) {
    reached.add(await page.evaluate(() => {
      const a = document.activeElement;
      return a.closest('.editor')?.id ?? (a.id || a.className || a.textContent);
    }));
    if (await page.evaluate(() => window.studio.source.view.hasFocus)) await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
  }
  for (const id of [...controls, ...panes]) assert.ok(reached.has(id), `${id} is not reached by Tab`);
  // A focused control shows it.
  await page.focus('#run');
  assert.notEqual(await page.$eval('#run', (e) => getComputedStyle(e).outlineStyle), 'none', 'a visible focus');

  // Each used by its key.
  const press = async (id, key = 'Enter') => {
    await page.focus(`#${id}`);
    await page.keyboard.press(key);
  };
  await press('step');
  assert.equal(await page.evaluate(() => window.studio.state.cores[0].icount), 1);
  await press('step-line', ' ');
  assert.equal(await page.evaluate(() => window.studio.state.cores[0].sourceLine), 13);
  await press('step-over');
  assert.equal(await page.evaluate(() => window.studio.state.cores[0].sourceLine), 14);
  await press('step-out');
  assert.equal(await page.evaluate(() => window.studio.state.outcome), 'stopped', 'out of the program: it runs to its end');
  // Back, by each way back's control, the step field and the timeline's keys.
  const stepnow = () => page.evaluate(() => window.studio.state.step);
  const end = await stepnow();
  await press('step-back');
  assert.equal(await stepnow(), end - 1);
  await press('core-back', ' ');
  assert.equal(await stepnow(), end - 2);
  await press('back-line');
  assert.ok(await stepnow() < end - 2);
  await page.focus('#goto-step');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  assert.equal(await stepnow(), 5);
  await press('timeline', 'ArrowRight');
  assert.equal(await stepnow(), 6);
  await press('reverse-continue');
  assert.equal(await stepnow(), 0, 'no breakpoint: back to the start');
  await page.focus('#who-name');
  await page.keyboard.type('r1');
  await page.keyboard.press('Enter');
  assert.match(await page.$eval('#who', (e) => e.textContent), /^r1 of core 0 = /);
  await press('reset');
  assert.equal(await page.evaluate(() => window.studio.state.outcome), 'ready');
  await page.evaluate(() => {
    const view = window.studio.source.view;
    view.focus();
    view.dispatch({ selection: { anchor: view.state.doc.line(16).from } });
  });
  await page.keyboard.press('F9');
  await press('continue');
  assert.equal(await outcome(page), 'breakpoint');
  await press('run', ' ');
  assert.equal(await outcome(page), 'stopped');
  for (const [id, value] of [['core', '1'], ['schedule', 'random']]) {
    await page.focus(`#${id}`);
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.$eval(`#${id}`, (e) => e.value), value, id);
  }
  await page.focus('#seed');
  await page.keyboard.press('End');
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.studio.state.seed), '12');
  await page.focus('#limit');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.studio.state.limit), 10001);
  await page.focus('#address');
  await page.keyboard.type('20');
  assert.ok(await page.$('.region .word[data-address="20"]'));
  await press('new-file');
  assert.equal(await page.evaluate(() => window.studio.name), 'untitled.vn');
  await page.focus('#example');
  await page.keyboard.press('ArrowDown');
  assert.match(await page.evaluate(() => window.studio.name), /^helloworld(-\d+)?\.vn$/);
  await page.focus('#reopen');
  await page.keyboard.press('ArrowDown');
  await page.focus('.file-tab');
  await page.keyboard.press('Enter');
  await page.focus('#file-name');
  await page.keyboard.press('End');
  await page.keyboard.type('x');
  await page.keyboard.press('Enter');
  assert.match(await page.evaluate(() => window.studio.name), /x$/);
  await page.focus('#kind');
  await page.keyboard.press('ArrowUp');
  await press('share');
  assert.ok(await page.evaluate(() => window.location.hash.startsWith('#src=')));
  await page.focus('#save-menu summary');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#save-menu', (e) => e.open), true);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'save-source');
  await page.focus('#save-menu summary');
  await page.keyboard.press('Enter');
  await press('split-program', 'ArrowRight');
  await press('help-button');
  assert.equal(await page.$eval('#help', (e) => e.open), true);
  await page.keyboard.press('Enter');  // its Close button has the focus
  assert.equal(await page.$eval('#help', (e) => e.open), false);
  page.once('dialog', (d) => d.dismiss());
  await press('delete-file');
  await page.focus('.close-file');
  await page.keyboard.press('Enter');
  // Closing a file moves the focus as the page settles: the chooser is asked for once the
  // focus stands on the button, and again (three times at most) should a late move of the
  // focus have taken the key.
  let chooser = null;
  for (let tries = 0; tries < 3 && !chooser; tries++) {
    await page.focus('#open-file');
    await page.waitForFunction(() => document.activeElement?.id === 'open-file');
    chooser = await Promise.all([page.waitForFileChooser({ timeout: 5000 }), page.keyboard.press('Enter')])
      .then(([c]) => c, () => null);
  }
  assert.ok(chooser, 'Enter on the open button opens the file chooser');
  await chooser.cancel();
  await shot(page, 'keyboard');
  await accessible(page, 'the keyboard test\'s end');
  await close(page);
});

test('a first look that teaches: the how-to panel, tooltips with keys, examples by topic', async () => {
  const page = await open(base, { width: 1280, height: 720 }, { firstvisit: true });
  assert.equal(await page.$eval('#help', (e) => e.open), true, 'the panel opens on the first visit');
  await shot(page, 'first-visit');
  await accessible(page, 'the first visit');
  await page.click('#help-close');
  assert.equal(await page.$eval('#help', (e) => e.open), false);
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  assert.equal(await page.$eval('#help', (e) => e.open), false, 'closed, it stays closed');
  await page.keyboard.press('F1');
  assert.equal(await page.$eval('#help', (e) => e.open), true, 'and opens again');
  await page.keyboard.press('Escape');
  const keys = { step: 'F10', 'step-line': 'F11', 'step-over': 'F7', 'step-out': 'Shift+F11', run: 'F5', continue: 'F8', pause: 'F6',
    reset: 'Alt+R', 'new-file': 'Alt+N', 'open-file': 'Alt+O', share: 'Alt+L', 'help-button': 'F1', 'step-back': 'Alt+B',
    'core-back': 'Alt+Shift+B', 'back-line': 'Alt+K', 'reverse-continue': 'Shift+F8', 'goto-step': 'Alt+G', 'who-name': 'Alt+W', timeline: 'Alt+T' };
  const titles = await page.$$eval('button, select, input:not([hidden]), summary, [role=slider]',
    (list) => list.filter((e) => e.getClientRects().length > 0).map((e) => [e.id || e.className, e.title]));
  for (const [id, title] of titles) {
    if (['help-close', 'notice-close', 'notice-save'].includes(id) || id.startsWith('save-')) continue;
    assert.ok(title, `${id} has a tooltip`);
    if (keys[id]) assert.ok(title.includes(`(${keys[id]})`), `${id}'s tooltip names its key: ${title}`);
  }
  // The keys the tooltips name do what they say.
  await page.keyboard.down('Alt');
  await page.keyboard.press('n');
  await page.keyboard.up('Alt');
  assert.equal(await page.evaluate(() => window.studio.name), 'untitled.vn');
  const groups = await page.$$eval('#example optgroup', (gs) => gs.map((g) => ({ label: g.label, options: [...g.children].map((o) => o.textContent) })));
  assert.ok(groups.length >= 3, 'grouped by topic');
  for (const g of groups) for (const o of g.options) assert.match(o, /^\S+\.(vn|s|obj): \S/, `one line about each: ${o}`);
  await close(page);
});

test('accessible while stepping and with a run-time error', async () => {
  const page = await open();
  await loadexample(page, 'factorial.vn');
  for (let k = 0; k < 5; k++) await page.click('#step-line');
  await accessible(page, 'stepping');
  await page.click('#new-file');
  await edit(page, 'f(a, b)\n  return a / b\n\nmain()\n  print(f(7, 0))\n');
  await page.click('#run');
  assert.equal(await outcome(page), 'fault');
  assert.ok(await page.$('#source .cm-lintRange-error'), 'the run-time error at its line in the program');
  assert.ok(await page.$('#source .cm-lint-marker-error'), 'and in the gutter');
  await accessible(page, 'a run-time error');
  await close(page);
});

// ---------------------------------------------------------------- pictures

test('the pictures of the guide and the README', async () => {
  const page = await open(base, { width: 1280, height: 720 });
  await loadexample(page, 'dualcore.vn');
  await clickline(page, '#source', 21);
  for (let round = 0; round < 3; round++) await page.click('#continue');
  assert.equal(await outcome(page), 'breakpoint');
  assert.deepEqual(await page.evaluate(() => window.studio.state.breakpoint.core), 1);
  await page.evaluate(async () => {
    const view = window.studio.source.view;
    view.dispatch({ effects: view.constructor.scrollIntoView(view.state.doc.line(21).from, { y: 'center' }) });
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50)));
  });
  await hover(page, 'source', 21);
  assert.ok((await lineswith(page, 'assembly', 'link')).length > 0, 'the line lights up its assembly');
  await page.screenshot({ path: path.join(outdir, 'studio.png') });
  await close(page);
});
