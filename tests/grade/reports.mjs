// The reports of the course's grading, read as their readers read them: the JSON parsed,
// the JUnit XML and the HTML pages in headless Chromium through their DOM (scores, the
// histogram's bars and their labels inside the picture, each test's pass rate, hidden tests
// marked, a submission's <script> shown as text and never run; the similarity page's
// passages). A screenshot of the grade page is left beside the reports.
// Usage: node reports.mjs SCRATCH SOURCE_DIR
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';

const [out, src] = process.argv.slice(2);
// puppeteer-core as the page studio pins it; VORN_NODE_MODULES names another copy of it.
const modules = process.env.VORN_NODE_MODULES || path.join(src, 'web', 'node_modules');
const require = createRequire(path.join(modules, 'noop.js'));
const puppeteer = require('puppeteer-core');

const csv = fs.readFileSync(path.join(out, 'grades.csv'), 'utf8').trim().split('\n').map(line => line.split(','));
const totals = new Map(csv.slice(1).map(row => [row[0], Number(row[row.length - 1])]));
const report = JSON.parse(fs.readFileSync(path.join(out, 'grades.json'), 'utf8'));
const script = "<script>alert('graded')</script>";

// The JSON report: the gradebook's totals, each test's pass count, the output as printed.
assert.equal(report.submissions.length, totals.size);
for (const s of report.submissions) assert.equal(s.score, totals.get(s.submission), s.submission);
report.tests.forEach((t, k) => {
  assert.equal(t.passed_by, report.submissions.filter(s => s.tests[k].passed).length, t.name);
});
// Each core's count, which a budget adds up.
for (const s of report.submissions) {
  for (const t of s.tests) {
    assert.equal(t.core_instructions.length, 2, s.submission);
    assert.equal(t.instructions, t.core_instructions[0] + t.core_instructions[1], s.submission);
  }
}
const wrong = report.submissions.find(s => s.submission === 'submissions/wrong-output');
assert.ok(wrong.tests[0].output.includes(script));
assert.ok(!wrong.tests[0].passed);

const { launchchromium } = await import(pathToFileURL(path.join(src, 'web', 'test', 'chromium.mjs')).href);
const browser = await launchchromium(puppeteer);
try {
  const page = await browser.newPage();
  const dialogs = [];
  page.on('dialog', d => { dialogs.push(d.message()); d.dismiss(); });
  await page.goto('file://' + path.join(out, 'grades.html'), { waitUntil: 'load' });
  const dom = await page.evaluate(() => ({
    scripts: document.querySelectorAll('script').length,
    sections: [...document.querySelectorAll('section.submission')].map(s => ({
      path: s.querySelector('h3').textContent.replace(/: .*$/, ''),
      score: Number(s.dataset.score),
      shown: s.querySelector('.score').textContent,
      outputs: [...s.querySelectorAll('pre.output')].map(p => p.textContent),
    })),
    bars: [...document.querySelectorAll('#histogram rect.bar')].map(r => ({
      label: r.dataset.label, count: Number(r.dataset.count), height: r.getBBox().height })),
    // Every text of the histogram, as the picture's box holds it.
    labels: [...document.querySelectorAll('#histogram text')].map(t => {
      const b = t.getBBox();
      const box = t.ownerSVGElement.viewBox.baseVal;
      return { text: t.textContent, top: b.y, bottom: b.y + b.height, height: box.height };
    }),
    hidden: [...document.querySelectorAll('#gradebook th[data-visibility="hidden"]')].map(h => h.textContent),
    hiddenrows: document.querySelectorAll('tr.test[data-visibility="hidden"] .visibility').length,
    rates: [...document.querySelectorAll('#passrates rect.rate')].map(r => ({
      test: r.dataset.test, passed: Number(r.dataset.passed), width: r.getBBox().width })),
  }));
  assert.equal(dom.scripts, 0, 'no script element on the page');
  assert.deepEqual(dialogs, [], 'nothing a submission printed ran');
  assert.equal(dom.sections.length, totals.size);
  for (const s of dom.sections) {
    assert.equal(s.score, totals.get(s.path), s.path);
    assert.equal(s.shown, `${totals.get(s.path)} / 11`, s.path);
  }
  const shown = dom.sections.find(s => s.path === 'submissions/wrong-output');
  assert.ok(shown.outputs.some(o => o.includes(script)), 'the printed <script> is shown as text');
  // A bar per whole score 0..11; its height is its count against the highest count's 160.
  assert.equal(dom.bars.length, 12);
  const most = Math.max(...dom.bars.map(b => b.count));
  dom.bars.forEach((b, k) => {
    assert.equal(b.label, String(k));
    assert.equal(b.count, [...totals.values()].filter(t => Math.floor(t) === k).length, `bar ${k}`);
    assert.equal(b.height, Math.floor(b.count / most * 160), `bar ${k}'s height`);
  });
  assert.deepEqual(dom.rates.map(r => [r.test, r.passed]), report.tests.map(t => [t.name, t.passed_by]));
  dom.rates.forEach(r => assert.equal(r.width, Math.floor(r.passed / totals.size * 300), r.test));
  for (const l of dom.labels) {
    assert.ok(l.top >= 0 && l.bottom <= l.height, `the histogram's label "${l.text}" is cut off: ${l.top}..${l.bottom}`);
  }
  assert.deepEqual(dom.hidden, ['starts with the gcd line hidden'], 'the hidden test is marked in the gradebook');
  assert.equal(dom.hiddenrows, totals.size, 'the hidden test is marked in every submission');
  await page.setViewport({ width: 1200, height: 900 });
  await page.screenshot({ path: path.join(out, 'report.png'), fullPage: true });

  // The JUnit XML, parsed by the browser's XML parser.
  const xml = fs.readFileSync(path.join(out, 'grades.xml'), 'utf8');
  const blank = await browser.newPage();
  const junit = await blank.evaluate(text => {
    const doc = new DOMParser().parseFromString(text, 'application/xml');
    return {
      error: doc.querySelector('parsererror')?.textContent ?? '',
      suites: [...doc.querySelectorAll('testsuite')].map(s => ({
        name: s.getAttribute('name'), failures: Number(s.getAttribute('failures')),
        errors: Number(s.getAttribute('errors')),
        failed: s.querySelectorAll('failure').length, broken: s.querySelectorAll('error').length,
        out: [...s.querySelectorAll('system-out')].map(o => o.textContent) })),
    };
  }, xml);
  assert.equal(junit.error, '');
  assert.equal(junit.suites.length, totals.size);
  for (const s of junit.suites) {
    const r = report.submissions.find(x => x.submission === s.name);
    // A test that lost a point is an error or a failure; one that kept them all is neither.
    assert.equal(s.failures + s.errors, r.tests.filter(t => t.score < t.max_score).length, s.name);
    assert.equal(s.failed, s.failures, s.name);
    assert.equal(s.broken, s.errors, s.name);
  }
  assert.ok(junit.suites.find(s => s.name === 'submissions/wrong-output').out.some(o => o.includes(script)));

  // The similarity page of the second class: cleo's copies first, each pair's passages side
  // by side, and no script.
  const similar = await browser.newPage();
  await similar.goto('file://' + path.join(out, 'similar-class.html'), { waitUntil: 'load' });
  const pairs = await similar.evaluate(() => ({
    scripts: document.querySelectorAll('script').length,
    pairs: [...document.querySelectorAll('tr.pair')].map(r => [r.dataset.a, r.dataset.b]),
    passages: [...document.querySelectorAll('section.pair')].map(s => s.querySelectorAll('table.passage').length),
    first: [...document.querySelectorAll('section.pair')][0].querySelector('table.passage pre').textContent,
  }));
  assert.equal(pairs.scripts, 0);
  assert.equal(pairs.pairs.length, 12);
  for (const [a, b] of pairs.pairs.slice(0, 10)) assert.ok(a.startsWith('cleo') && b.startsWith('cleo'), `${a} ${b}`);
  assert.ok(pairs.passages.slice(0, 10).every(n => n >= 3), 'a copy shows its three functions');
  assert.match(pairs.first, /gcd\(a, b\)/);
  // The grade command's own similarity report of the course.
  const course = await browser.newPage();
  await course.goto('file://' + path.join(out, 'similar.html'), { waitUntil: 'load' });
  assert.equal(await course.evaluate(() => document.querySelectorAll('script').length), 0);
} finally {
  await browser.close();
}
console.log('the reports hold the gradebook; the page shows the histogram, the pass rates and the escaped output');
