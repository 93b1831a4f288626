// The studio's tests in a real browser: headless Chromium driven by puppeteer-core, against
// the built page folder served on 127.0.0.1 (and opened from disk once).
//
//   node web/test/run.mjs PAGEDIR [--examples DIR] [--vorn vorn] [--out DIR]
//
// machine.mjs holds the page against the command line on the same toolchain library (vorn
// run --raw, vorn trace --json, vorn dis); workspace.mjs tests the workspace: its layout at
// four window sizes, the files, the editor, the words, the keyboard, accessibility and the
// speed of typing. A missing Chromium or npm package fails the run. Each case leaves a
// screenshot in --out.
import './page.mjs';
import './machine.mjs';
import './workspace.mjs';
