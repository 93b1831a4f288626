// Headless Chromium for the browser tests, the studio's and the grader's report's alike:
// found in the environment (VORN_CHROMIUM, CHROME_PATH, PUPPETEER_EXECUTABLE_PATH) or on PATH,
// with a profile of its own, and without the sandbox when run as root, which it refuses.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The Chromium to drive; an error that says how to get one when there is none.
export function findchromium() {
  for (const name of ['VORN_CHROMIUM', 'CHROME_PATH', 'PUPPETEER_EXECUTABLE_PATH']) {
    if (process.env[name]) return process.env[name];
  }
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const exe of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
      const candidate = path.join(dir, exe);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch { /* not here */ }
    }
  }
  throw new Error('no Chromium found: install it (Debian: apt install chromium) or name it in VORN_CHROMIUM');
}

// Starts it through puppeteer-core, with any more command-line flags; its profile goes when
// it closes.
export async function launchchromium(puppeteer, flags = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, ...flags];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findchromium(), args, headless: true });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}
