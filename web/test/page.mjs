// The browser tests' harness: the page folder served on 127.0.0.1, headless Chromium driven
// by puppeteer-core (each page in a fresh browser context of its own, so that no page finds
// the files another kept), the helpers that work the page as a user does, and what the
// command line says of the same programs.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchchromium } from './chromium.mjs';


export const here = path.dirname(fileURLToPath(import.meta.url));
export const args = parseargs(process.argv.slice(2));
export const pagedir = path.resolve(args._[0] ?? path.join(here, '../../build/web'));
export const examplesdir = path.resolve(args.examples ?? path.join(here, '../../examples'));
export const outdir = path.resolve(args.out ?? path.join(pagedir, '../web-test-output'));
export const vornpath = path.resolve(args.vorn ?? path.join(here, '../../build/studio/bin/vorn'));

// The options after the page folder: --name value.
function parseargs(list) {
  const result = { _: [] };
  for (let k = 0; k < list.length; k++) {
    if (list[k].startsWith('--')) result[list[k].slice(2)] = list[++k];
    else result._.push(list[k]);
  }
  return result;
}

// ---------------------------------------------------------------- browser and server

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json' };

// Serves the page folder's files, nothing else, on a free port of 127.0.0.1.
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export let browser;
export let puppeteer;
let server;
export let base;

before(async () => {
  assert.ok(fs.existsSync(path.join(pagedir, 'index.html')), `no page in ${pagedir}: build it with cmake --workflow --preset web`);
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch (e) {
    throw new Error(`the npm package puppeteer-core is missing (npm ci in web/): ${e.message}`);
  }
  fs.mkdirSync(outdir, { recursive: true });
  browser = await launchchromium(puppeteer);
  server = await serve(pagedir);
  base = `http://127.0.0.1:${server.address().port}/`;
});

after(async () => {
  await browser?.close();
  server?.close();
});

// ---------------------------------------------------------------- page helpers

// A fresh page at url, ready, in a browser context of its own (its storage empty unless
// `context` is one given again, as a reload's); its script errors fail the case that opened
// it. The how-to-use panel of a first visit is taken as seen unless `firstvisit`.
export async function open(url = base, viewport = { width: 1280, height: 900 }, { context, firstvisit = false, before: prepare } = {}) {
  const ctx = context ?? await browser.createBrowserContext();
  const page = await ctx.newPage();
  page.ctx = ctx;
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport(viewport);
  if (!firstvisit) await page.evaluateOnNewDocument(() => { try { localStorage.setItem('vorn-studio:helped', 'yes'); } catch { /* blocked */ } });
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.goto(url);
  await page.waitForSelector('body[data-ready]');
  assert.equal(await page.$eval('body', (b) => b.dataset.ready), 'yes', 'the studio did not start');
  return page;
}

// Closes a page and, unless kept for another page, its browser context.
export async function close(page, { keep = false } = {}) {
  assert.deepEqual(page.errors, [], 'script errors on the page');
  await page.close();
  if (!keep) await page.ctx.close();
}

// A screenshot of the window as it stands, in the test output folder.
export async function shot(page, name) {
  await page.screenshot({ path: path.join(outdir, `${name}.png`) });
}

export const finished = ['finished', 'limit', 'fault', 'breakpoint', 'none'];

// Waits until the run that a control started has ended, and gives its outcome.
export async function outcome(page) {
  await page.waitForFunction((done) => done.includes(document.body.dataset.outcome), { timeout: 20000 }, finished);
  return page.$eval('body', (b) => b.dataset.outcome);
}

// Opens an example from the menu, as a file of its own; gives the file's name.
export async function loadexample(page, file) {
  await page.select('#example', file);
  await page.waitForFunction(() => document.body.dataset.outcome);
  return page.evaluate(() => window.studio.name);
}

// Replaces the editor's text as typing would: the change goes through the editor, and the
// page builds it after its pause.
export async function edit(page, text) {
  await page.evaluate((t) => {
    const view = window.studio.source.view;
    window.studio.result = null;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: t } });
  }, text);
  await page.waitForFunction(() => window.studio.result !== null);
}

// Clicks the line number of a line in one of the panes (#source, #assembly, #listing).
export async function clickline(page, pane, line) {
  await page.evaluate((p, n) => window.studio[p].reveal(n), pane.slice(1), line);
  await page.waitForFunction((p, n) => [...document.querySelectorAll(`${p} .cm-lineNumbers .cm-gutterElement`)]
    .some((e) => e.textContent === String(n)), {}, pane, line);
  const handle = await page.evaluateHandle((p, n) => [...document.querySelectorAll(`${p} .cm-lineNumbers .cm-gutterElement`)]
    .find((e) => e.textContent === String(n)), pane, line);
  await handle.click();
}

// Whether line n of a pane (source, assembly, listing) carries a class, looked up through the
// editor, which draws only the lines near its view.
export async function linehas(page, pane, n, cls) {
  return page.evaluate((p, line, c) => {
    const view = window.studio[p].view;
    window.studio[p].reveal(line);
    const { node } = view.domAtPos(view.state.doc.line(line).from);
    return (node.nodeType === 1 ? node : node.parentElement).closest('.cm-line').classList.contains(c);
  }, pane, n, cls);
}

// The lines of a pane that carry a class, among those drawn.
export async function lineswith(page, pane, cls) {
  return page.evaluate((p, c) => {
    const view = window.studio[p].view;
    return [...view.contentDOM.querySelectorAll(`.cm-line.${c}`)].map((e) => view.state.doc.lineAt(view.posAtDOM(e)).number);
  }, pane, cls);
}

// Moves the pointer onto line n of a pane.
export async function hover(page, pane, n) {
  const box = await page.evaluate((p, line) => {
    const view = window.studio[p].view;
    window.studio[p].reveal(line);
    const r = view.coordsAtPos(view.state.doc.line(line).from);
    return { x: r.left + 4, y: (r.top + r.bottom) / 2 };
  }, pane, n);
  await page.mouse.move(box.x, box.y);
}

export const consoletext = (page) => page.$eval('#console', (e) => e.textContent);

// ---------------------------------------------------------------- expectations

export const programs = fs.readdirSync(examplesdir).filter((f) => /\.(vn|s|obj)$/.test(f)).sort();

// What vornsim prints for an example after its load line; bytes as the page shows them.
export function transcriptof(file) {
  const out = fs.readFileSync(path.join(examplesdir, file.replace(/\.[a-z]+$/, '.out')), 'latin1');
  return out.slice(out.indexOf('\n') + 1);
}

// What the program itself prints: the transcript without the machine's stop and error lines.
export function outputof(file) {
  return transcriptof(file).replace(/stop, core \d execute \d+ inst\.\n/g, '').replace(/error: [^\n]* at \d+\n/g, '');
}

// ---------------------------------------------------------------- the command line

// What the command line prints for a command (run, trace, dis) on a file, with its status.
export function vorn(command, file, options = []) {
  assert.ok(fs.existsSync(vornpath), `no ${vornpath}: build it with cmake --workflow --preset web`);
  try {
    return { out: execFileSync(vornpath, [command, file, ...options], { encoding: 'latin1', stdio: ['ignore', 'pipe', 'pipe'] }), status: 0 };
  } catch (e) {
    if (typeof e.status !== 'number') throw e;
    return { out: e.stdout, status: e.status };
  }
}

// The steps of the command line's trace of a file, one object each, without its summary.
export function tracesteps(file, count, options = []) {
  const lines = vorn('trace', file, ['--json', '--to', String(count), ...options]).out.trim().split('\n');
  return lines.map((l) => JSON.parse(l)).filter((s) => s.step !== undefined);
}

// What a run prints on the command line, without a load line of vornsim's if it has one.
export function rawrun(file, options = []) {
  return vorn('run', file, ['--raw', ...options]).out.replace(/^load [^\n]*\n/, '');
}
