// Writes the examples for the page's menu as JSON: every program of the examples folder, in
// the order and with the descriptions of its README's numbered lists, then any the README
// does not list yet.
import fs from 'node:fs';
import path from 'node:path';

const [dir, out] = process.argv.slice(2);
const programs = fs.readdirSync(dir).filter((f) => /\.(vn|s|obj)$/.test(f)).sort();
const readme = fs.readFileSync(path.join(dir, 'README.md'), 'utf8');

// The README's items: "12. `asm-hello.s`: two strings ...", under a "## " heading.
const listed = [];
let group = '';
for (const line of readme.split('\n')) {
  const heading = /^## (.*)/.exec(line);
  if (heading) group = heading[1];
  const item = /^\d+\.\s+`([^`]+)`:\s*(.*)/.exec(line);
  if (item && programs.includes(item[1])) listed.push({ file: item[1], about: item[2], group });
}
for (const file of programs) {
  if (!listed.some((e) => e.file === file)) listed.push({ file, about: '', group: 'More programs' });
}

const examples = listed.map((e) => ({ ...e, text: fs.readFileSync(path.join(dir, e.file), 'latin1') }));
fs.writeFileSync(out, JSON.stringify(examples));
