// The studio held against the command line on the same toolchain library: every example's
// output and transcript, build and run-time errors, breakpoints, the steps of vorn trace,
// seeded schedules, the disassembly, stepping, the limit, memory, the speed of a build and run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { base, here, pagedir, outdir, examplesdir, open, close, shot, outcome, loadexample, edit, clickline, linehas,
  lineswith, hover, consoletext, programs, transcriptof, outputof, vorn, tracesteps, rawrun } from './page.mjs';

// ---------------------------------------------------------------- cases

test('every example prints in the page what it prints on the command line', async (t) => {
  assert.ok(programs.length >= 20, `examples in ${examplesdir}`);
  const page = await open();
  for (const file of programs) {
    await t.test(file, async () => {
      await loadexample(page, file);
      await page.click('#run');
      assert.equal(await outcome(page), 'finished');
      assert.equal(await consoletext(page), outputof(file));
      // The machine's own lines too, in their order among the program's output: the two
      // cores ran in vornsim's alternation.
      assert.equal(await page.evaluate(() => window.studio.transcript), transcriptof(file));
      await shot(page, `example-${file}`);
    });
  }
  await close(page);
});

test('a build error is shown at its line, with the caret at its token', async (t) => {
  // Each: where the page marks it in the program (line, token) and in the assembly (asm),
  // the toolchain's words, and the line the stage itself printed.
  const cases = [
    { name: 'compile: a missing parenthesis', kind: 'vn', text: 'main()\n  print 5\n', line: 2, token: '5',
      words: "missing '(' after print", printed: "compile printed: line 2 near '5' : missing tkLPAREN" },
    { name: 'compile: after letters of two bytes', kind: 'vn', text: 'main()\n  print("grüße", 5 5)\n', line: 2, token: '5)',
      words: "missing ')' to close the items of print", printed: "compile printed: line 2 near '5' : missing tkRPAREN" },
    { name: 'compile: a name too long', kind: 'vn', text: 'main()\n  x = 1\n  a_name_that_is_much_too_long_for_vorn = 1\n', line: 3,
      token: 'a_name_that_is_much_too_long_for_vorn', words: 'is longer than 31 characters',
      printed: "compile printed: line 3 near 'a_name_that_is_much_too_long_for_vorn' : name too long" },
    { name: 'compile: found after the last line', kind: 'vn', text: 'def N 4\n\nmain()\n  N = 5\n', line: 4, token: 'N',
      words: 'something that is no variable', printed: "compile printed: line 5 near '5' : expect variable" },
    { name: 'load: an object file cut short', kind: 'obj', text: '586417,\n100, 2,\n15, 1, 0, 5,\n', line: 0,
      words: 'the object file is damaged', printed: 'vornsim printed: bad object file' },
    { name: 'assemble: a misspelt mnemonic', kind: 's', text: '.symbol\n.code 100\n  mov r1 #1\n  movv r2 #2\n  trap r0 #0\n.data 5000\n.end\n',
      line: 4, token: 'movv', words: "'movv' is no instruction", printed: 'vornax printed: line 4 error: undefined op symbol MOVV' },
    { name: 'assemble: inline assembly of a compiled program', kind: 'vn', text: 'asm()\nmain()\n  x = 1\n  asm("movv r1 r2")\n',
      line: 4, asm: { line: 19, token: 'movv' }, words: "'movv' is no instruction", printed: 'vornax printed: line 19 error: undefined op symbol MOVV' },
  ];
  const page = await open();
  for (const c of cases) {
    await t.test(c.name, async () => {
      await page.select('#kind', c.kind);
      await edit(page, c.text);
      const shown = await page.evaluate(() => {
        const marked = (pane) => {
          const range = document.querySelector(`#${pane} .cm-lintRange-error`);
          const view = window.studio[pane].view;
          return range ? { line: view.state.doc.lineAt(view.posAtDOM(range)).number, token: range.textContent } : { line: 0 };
        };
        return {
          source: marked('source'),
          assembly: marked('assembly'),
          messages: document.getElementById('problems').textContent,
          text: document.querySelector('#problems pre')?.textContent ?? '',
          status: document.getElementById('status').textContent,
        };
      });
      assert.equal(shown.source.line, c.line);
      if (c.token) assert.equal(shown.source.token, c.token);
      if (c.asm) assert.deepEqual(shown.assembly, c.asm);
      assert.ok(shown.messages.includes(c.words), shown.messages);
      assert.ok(shown.messages.includes(c.printed), shown.messages);
      if (c.line) {
        // The program's line as vorn shows it, and under it the caret at the marked place.
        const lines = shown.text.split('\n');
        const at = lines.indexOf(c.text.split('\n')[c.line - 1]);
        assert.ok(at > 0, shown.text);
        const column = await page.evaluate(() => window.studio.result.diagnostics[0].column);
        assert.equal(lines[at + 1], `${' '.repeat(column)}^`);
        if (c.token) assert.equal(lines[at].slice(column, column + c.token.length), c.token);
      }
      assert.match(shown.status, /failed/);
      const assembly = await page.evaluate(() => window.studio.assembly.text());
      assert.ok(!assembly.includes(c.printed.replace(/^\w+ printed: /, '')), 'the assembly pane holds what compile wrote before its message');
      if (c.name.includes('after the last line')) assert.match(assembly, /^\.symbol\n fp 30\n/);
      assert.equal(await page.$eval('#core0-title', (e) => e.textContent), 'core 0: no program loaded');
      assert.equal(await page.$eval('#run', (b) => b.getAttribute('aria-disabled')), 'true');
      await shot(page, `error-${c.name.replace(/[^a-z]+/g, '-')}`);
    });
  }
  await t.test('typing a fix builds and runs again', async () => {
    await page.select('#kind', 'vn');
    await edit(page, 'main()\n  print 5\n');
    await page.evaluate(() => {
      const view = window.studio.source.view;
      const line = view.state.doc.line(2);
      view.focus();
      view.dispatch({ selection: { anchor: line.to } });
    });
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('(5, "\\n")');
    await page.waitForFunction(() => window.studio.result?.ok === true);
    await page.click('#run');
    assert.equal(await outcome(page), 'finished');
    assert.equal(await consoletext(page), '5\n');
    assert.equal(await page.$$eval('#source .cm-lintRange-error', (r) => r.length), 0);
  });
  await close(page);
});

test('breakpoints stop the run where a core reaches them', async (t) => {
  const page = await open();
  await t.test('a line of an assembly program, hit in every round of its loop', async () => {
    await loadexample(page, 'asm-loop.s');
    await clickline(page, '#source', 18);  // add r2 r2 r1, inside the loop
    for (let round = 1; round <= 3; round++) {
      await page.click('#continue');
      assert.equal(await outcome(page), 'breakpoint');
      const st = await page.evaluate(() => window.studio.state);
      assert.equal(st.breakpoint.core, 0);
      assert.equal(st.cores[0].sourceLine, 18);
      assert.equal(st.cores[0].regs[1], round, 'r1 counts the rounds');
      assert.ok(await linehas(page, 'source', 18, 'pc0'));
    }
    await shot(page, 'breakpoint-asm-loop');
    await page.click('#run');  // past the breakpoint, to the end
    assert.equal(await outcome(page), 'finished');
    assert.equal(await consoletext(page), outputof('asm-loop.s'));
  });
  await t.test('a line of a compiled program, entered in every round of its loop by core 1', async () => {
    await loadexample(page, 'dualcore.vn');
    await clickline(page, '#source', 21);  // s = s + i, in worker's loop over 1 to 10
    const pcs = new Set();
    for (let round = 1; round <= 10; round++) {
      await page.click('#continue');
      assert.equal(await outcome(page), 'breakpoint', `round ${round}`);
      const st = await page.evaluate(() => window.studio.state);
      assert.equal(st.breakpoint.core, 1);
      assert.equal(st.cores[1].sourceLine, 21);
      assert.equal(st.cores[1].function, 'worker');
      pcs.add(st.cores[1].pc);
      if (round === 3) await shot(page, 'breakpoint-dualcore-line');
    }
    assert.equal(pcs.size, 1, 'each round stops at the statement\'s first instruction');
    await page.click('#continue');
    assert.equal(await outcome(page), 'finished', 'the loop ran 10 rounds');
    assert.equal(await page.evaluate(() => window.studio.transcript), transcriptof('dualcore.vn'));
    await clickline(page, '#source', 21);  // cleared again
  });
  await t.test('an assembly line of a compiled program that only core 1 runs', async () => {
    await loadexample(page, 'dualcore.vn');
    const line = await page.evaluate(() => window.studio.assembly.text().split('\n').indexOf('st r1 done') + 1);
    assert.ok(line > 0);
    await clickline(page, '#assembly', line);
    await page.click('#continue');
    assert.equal(await outcome(page), 'breakpoint');
    const st = await page.evaluate(() => window.studio.state);
    assert.equal(st.breakpoint.core, 1);
    assert.equal(st.cores[1].asmLine, line);
    assert.equal(st.cores[1].active, true);
    assert.equal(await consoletext(page), '', 'core 0 has printed nothing yet');
    await shot(page, 'breakpoint-dualcore-core1');
    await clickline(page, '#assembly', line);  // cleared again
    await page.click('#continue');
    assert.equal(await outcome(page), 'finished');
    assert.equal(await page.evaluate(() => window.studio.transcript), transcriptof('dualcore.vn'));
  });
  await close(page);
});

test('the first 50 steps of a two-core program are those of the command line\'s trace', async (t) => {
  const page = await open();
  for (const file of ['dualcore.vn', 'asm-twocores.s', 'twocores.obj']) {
    await t.test(file, async () => {
      await loadexample(page, file);
      const trace = tracesteps(path.join(examplesdir, file), 50);
      assert.ok(trace.length > 0);
      assert.ok(trace.some((s) => s.core === 1), 'core 1 runs within the steps');
      // The registers of both cores as the trace leaves them, from the machine's start: each
      // step's old values are the registers before it, its new ones after it.
      const start = await page.evaluate(() => window.studio.state.cores.map((c) => c.regs));
      const regs = start.map((r) => [...r]);
      for (const step of trace) {
        await page.click('#step');
        const st = await page.evaluate(() => window.studio.state);
        const where = `step ${step.step} (core ${step.core} at ${step.pc}: ${step.text})`;
        assert.deepEqual(st.last, { core: step.core, pc: step.pc, number: step.step }, where);
        for (const [name, [old, now]] of Object.entries(step.regs)) {
          const r = Number(name.slice(1));
          assert.equal(regs[step.core][r], old, `${where}: ${name} before it`);
          regs[step.core][r] = now;
        }
        assert.deepEqual(st.cores.map((c) => c.regs), regs, where);
        const write = st.cores[step.core].write;
        assert.deepEqual(write ? [[write.address, write.old, write.value]] : [], step.mem, where);
        assert.equal(st.output, step.out, where);
        assert.equal(st.notes, step.note, where);
      }
      if (trace.length < 50) {  // the whole run: the page's ends there too
        await page.click('#step');
        assert.equal(await page.evaluate(() => window.studio.state.outcome), 'finished');
      }
      await shot(page, `trace-${file}`);
    });
  }
  await close(page);
});

// Two cores that print as they count: the random schedule interleaves their letters.
const racy = '.symbol\n.code 100\n  trap r0 #15\n  mov r1 #97\n  mov r2 #12\n:a trap r1 #2\n  sub r2 r2 #1\n  jt r2 a\n' +
  '  trap r0 #0\n:b mov r1 #98\n  mov r2 #12\n:c trap r1 #2\n  sub r2 r2 #1\n  jt r2 c\n  trap r0 #0\n.data 20\n  b\n.end\n';

test('a seeded random schedule gives the run of the command line with that seed', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-racy-'));
  const file = path.join(dir, 'racy.s');
  fs.writeFileSync(file, racy);
  const page = await open();
  await page.select('#kind', 's');
  await edit(page, racy);
  const outputs = new Set();
  // The last seed is above 2^53: it must reach the binding digit for digit.
  for (const seed of ['1', '2', '7', '18446744073709551557']) {
    await t.test(`seed ${seed}`, async () => {
      await page.select('#schedule', 'random');
      await page.$eval('#seed', (e, v) => { e.value = v; e.dispatchEvent(new Event('change')); }, seed);
      assert.equal(await page.evaluate(() => window.studio.state.seed), seed);
      await page.click('#run');
      assert.equal(await outcome(page), 'finished');
      const transcript = await page.evaluate(() => window.studio.transcript);
      assert.equal(transcript, rawrun(file, ['--schedule', 'random', '--seed', seed]));
      outputs.add(await consoletext(page));
      await shot(page, `random-seed-${seed}`);
    });
  }
  await t.test('the seeds interleave the cores differently, and alternate as vornsim', async () => {
    assert.ok(outputs.size > 1, 'every seed gave the same interleaving');
    await page.select('#schedule', 'alternate');
    await page.click('#run');
    assert.equal(await outcome(page), 'finished');
    assert.equal(await page.evaluate(() => window.studio.transcript), rawrun(file));
    assert.equal([...await consoletext(page)].sort().join(''), 'a'.repeat(12) + 'b'.repeat(12));
  });
  await close(page);
  fs.rmSync(dir, { recursive: true });
});

test('an object file is shown as the disassembler gives it, linked to its addresses', async () => {
  const page = await open();
  for (const file of programs.filter((f) => f.endsWith('.obj'))) {
    await loadexample(page, file);
    const text = await page.evaluate(() => window.studio.assembly.text());
    assert.equal(text, vorn('dis', path.join(examplesdir, file)).out, file);
  }
  await loadexample(page, 'twocores.obj');
  await page.click('#step');
  const st = await page.evaluate(() => window.studio.state);
  const line = await page.evaluate((n) => window.studio.assembly.text().split('\n')[n - 1], st.cores[0].asmLine);
  assert.match(line, new RegExp(`; ${st.cores[0].pc}$`), 'the pc\'s line is the one that lists its address');
  assert.ok(await linehas(page, 'assembly', st.cores[0].asmLine, 'pc0'));
  assert.equal(await page.$eval('#assembly-title', (e) => e.textContent), 'Disassembly');
  await shot(page, 'object-disassembled');
  await close(page);
});

test('stepping: one instruction, one line, and the registers it changed', async () => {
  const page = await open();
  await loadexample(page, 'asm-loop.s');
  await page.click('#step');
  let st = await page.evaluate(() => window.studio.state);
  assert.equal(st.cores[0].pc, 101);
  assert.deepEqual(st.cores[0].changed, [1]);
  assert.deepEqual(await page.$$eval('#core0-regs td.changed', (c) => c.map((e) => e.dataset.reg)), ['1']);
  for (const line of [13, 14, 15, 16, 17]) {
    await page.click('#step-line');
    st = await page.evaluate(() => window.studio.state);
    assert.equal(st.cores[0].sourceLine, line);
  }
  await shot(page, 'step-line');
  // A compiled program: each step ends on the first instruction of the next statement the
  // core reaches, into a call (at its first statement) and back in the caller, in the middle
  // of the statement that called; the start-up code and a function's entry and exit code
  // have no statement of their own and are passed through.
  await loadexample(page, 'factorial.vn');
  const lines = [];
  for (let k = 0; k < 14; k++) {
    await page.click('#step-line');
    lines.push(await page.evaluate(() => window.studio.state.cores[0].sourceLine));
  }
  assert.deepEqual(lines, [26, 27, 28, 21, 22, 28, 29, 27, 28, 21, 23, 21, 22, 23]);
  await shot(page, 'step-line-compiled');
  await close(page);
});

test('the instruction limit ends a run in the pass in which a core passes it', async (t) => {
  const text = 'main()\n  print("counting\\n")\n  i = 0\n  while (i < 5000)\n    i = i + 1\n  print("done\\n")\n';
  const page = await open();
  await page.select('#kind', 'vn');
  await edit(page, text);
  // With 12, the run ends after 13 instructions: 3 of start-up, 4 of main's entry, and 3 of
  // the 2 that print each character.
  for (const limit of [10000, 12]) {
    await t.test(`limit ${limit}`, async () => {
      await page.$eval('#limit', (e, v) => { e.value = String(v); e.dispatchEvent(new Event('change')); }, limit);
      await page.click('#run');
      assert.equal(await outcome(page), 'limit');
      assert.equal(await page.evaluate(() => window.studio.state.cores[0].icount), limit + 1);
      assert.equal(await consoletext(page), limit > 100 ? 'counting\n' : 'cou', 'what it printed before the limit stands');
      assert.equal(await page.$eval('#status', (e) => e.textContent), `limit reached: the instruction limit ${limit} ended the run after ${limit + 1} + 0 instructions`);
    });
  }
  await close(page);
});

test('a line lights up its lines in the other panes', async (t) => {
  const page = await open();
  await t.test('an assembly program: the program, its assembly and its listing entry', async () => {
    await loadexample(page, 'asm-loop.s');
    await hover(page, 'source', 18);
    const entry = await page.evaluate(() => window.studio.result.listingLines.indexOf(18) + 1);
    assert.ok(entry > 0);
    assert.deepEqual(await lineswith(page, 'source', 'link'), [18]);
    assert.deepEqual(await lineswith(page, 'assembly', 'link'), [18]);
    assert.deepEqual(await lineswith(page, 'listing', 'link'), [entry]);
    assert.match(await page.evaluate((k) => window.studio.listing.text().split('\n')[k - 1], entry), /^107: +add r2 r2 r1/);
    await shot(page, 'link-asm-loop');
  });
  await t.test('a compiled program: a listing entry and its assembly line, and back by the cursor', async () => {
    await loadexample(page, 'factorial.vn');
    const { entry, line } = await page.evaluate(() => {
      const lines = window.studio.result.listingLines;
      const k = lines.findIndex((a) => a > 20);
      return { entry: k + 1, line: lines[k] };
    });
    await hover(page, 'listing', entry);
    assert.deepEqual(await lineswith(page, 'assembly', 'link'), [line]);
    await page.evaluate((n) => {
      const view = window.studio.assembly.view;
      view.focus();
      view.dispatch({ selection: { anchor: view.state.doc.line(n).from } });
    }, line);
    assert.ok(await linehas(page, 'listing', entry, 'link'));
  });
  await close(page);
});

test('memory: globals by name, the word just written, and any address', async () => {
  const page = await open();
  await loadexample(page, 'dualcore.vn');
  for (let k = 0; k < 4; k++) await page.click('#step');  // the start-up code, then main saves r1 above fp
  const written = await page.$$eval('.word.written', (cells) => cells.map((c) => c.dataset.address));
  assert.deepEqual(written, ['10501']);
  await page.click('#run');
  assert.equal(await outcome(page), 'finished');
  const total = await page.$$eval('.region', (regions) => {
    const r = regions.find((e) => e.querySelector('h3').textContent === 'total (5001)');
    return r?.querySelector('.word[data-address="5001"] .val').textContent;
  });
  assert.equal(total, '55');
  const core1 = await page.evaluate(() => Number(/^(\d+): :core1/m.exec(window.studio.result.listing)[1]));
  await page.type('#address', '20');
  const shown = await page.$$eval('.region', (regions) => {
    const r = regions.find((e) => e.querySelector('h3').textContent === 'from address 20');
    return r?.querySelector('.word[data-address="20"] .val').textContent;
  });
  assert.equal(shown, String(core1), 'word 20 holds where core 1 starts');
  await shot(page, 'memory');
  await close(page);
});

test('a run-time error is shown at its line with the registers', async (t) => {
  const cases = [
    { name: 'assembly', kind: 's', text: '.symbol\n.code 100\n  mov r1 #7\n  mov r2 #0\n  div r3 r1 r2\n  trap r0 #0\n.data 5000\n.end\n',
      fault: { message: 'divide by zero', address: 102, core: 0, asmLine: 5, sourceLine: 5 },
      status: 'stopped by a run-time error: divide by zero at 102 (core 0, line 5)', registers: 'registers of core 0: fp 0, sp 0, retval 0, rads 0; r1 7' },
    { name: 'compiled', kind: 'vn', text: 'f(a, b)\n  return a / b\n\nmain()\n  print(f(7, 0))\n', line: 2,
      registers: 'locals: a (r1) 7, b (r2) 0' },
  ];
  const page = await open();
  for (const c of cases) {
    await t.test(c.name, async () => {
      await page.select('#kind', c.kind);
      await edit(page, c.text);
      await page.click('#run');
      assert.equal(await outcome(page), 'fault');
      const { fault } = await page.evaluate(() => window.studio.state);
      const line = c.fault?.sourceLine ?? c.line;
      if (c.fault) assert.deepEqual({ ...fault, diagnostic: undefined }, { ...c.fault, diagnostic: undefined });
      if (c.status) assert.equal(await page.$eval('#status', (e) => e.textContent), c.status);
      assert.equal(fault.sourceLine, line);
      assert.ok(await linehas(page, 'source', line, 'fault'));
      assert.ok(await linehas(page, 'assembly', fault.asmLine, 'fault'));
      assert.deepEqual(await lineswith(page, 'source', 'pc0'), [], 'no next instruction is marked after the error');
      assert.equal(await page.$eval('#core0-title', (e) => e.textContent), 'core 0: stopped by a run-time error');
      assert.equal(await page.$eval('#core0-regs td[data-reg="1"]', (e) => e.textContent), '7');
      // The error in plain words at its line, with the registers by name.
      const messages = await page.$eval('#problems', (e) => e.textContent);
      assert.ok(messages.includes(`:${line}: run-time error: division by zero`), messages);
      assert.ok(messages.includes(c.registers), messages);
      assert.ok(messages.includes(`vornsim printed: divide by zero at ${fault.address}`), messages);
      assert.equal(await page.evaluate(() => window.studio.transcript), `error: divide by zero at ${fault.address}\n`);
      await shot(page, `runtime-error-${c.name}`);
      await page.click('#reset');
      assert.equal(await page.$eval('#problems', (e) => e.textContent), '', 'a reset clears the error');
    });
  }
  await close(page);
});

test('what the run\'s watch finds is a problem of the run, a warning, and the output stays', async () => {
  const page = await open();
  await edit(page, 'marks[5]\ntotal\nmain()\n  i = 5\n  marks[i] = 7\n  print(total)\n');
  assert.equal(await page.$eval('#problems', (e) => e.textContent), '', 'nothing before the run');
  await page.click('#run');
  assert.equal(await outcome(page), 'finished');
  assert.equal(await consoletext(page), '7');
  const found = await page.$$eval('#problems li.warning pre', (l) => l.map((e) => e.textContent));
  assert.equal(found.length, 1, found.join('\n'));
  assert.ok(found[0].includes(":5: warning: a store past the end of 'marks': index 5 of an array of 5 elements"), found[0]);
  await page.click('#reset');
  assert.equal(await page.$eval('#problems', (e) => e.textContent), '', 'a reset takes it back');
  await close(page);
});

test('the page works opened from disk', async () => {
  const page = await open(pathToFileURL(path.join(pagedir, 'index.html')).href);
  await loadexample(page, 'dualcore.vn');
  await page.click('#run');
  assert.equal(await outcome(page), 'finished');
  assert.equal(await consoletext(page), outputof('dualcore.vn'));
  await shot(page, 'file-url');
  await close(page);
});

test('while a long run goes on the page answers within 100 ms, and Pause stops it', async () => {
  const page = await open();
  await page.select('#kind', 'vn');
  await edit(page, 'main()\n  i = 0\n  while (1)\n    i = i + 1\n');
  await page.$eval('#limit', (e) => { e.value = '1073741824'; e.dispatchEvent(new Event('change')); });
  await page.click('#run');
  const worst = await page.evaluate(async () => {
    let late = 0;
    for (let k = 0; k < 40; k++) {
      const asked = performance.now();
      await new Promise((resolve) => setTimeout(resolve, 10));
      late = Math.max(late, performance.now() - asked - 10);
    }
    return late;
  });
  assert.equal(await page.$eval('body', (b) => b.dataset.outcome), 'running');
  console.log(`# long run: a timer came at worst ${worst.toFixed(1)} ms late`);
  assert.ok(worst < 100, `a timer came ${worst.toFixed(1)} ms late`);
  await page.click('#pause');
  await page.waitForFunction(() => document.body.dataset.outcome === 'paused');
  const icount = await page.evaluate(() => window.studio.state.cores[0].icount);
  assert.ok(icount > 100000, `only ${icount} instructions ran`);
  await shot(page, 'long-run-paused');
  await close(page);
});

test('speed: compile, assemble and run in the page, each within 50 ms', async () => {
  // bench/studio-large.vn stands at the limits of all three stages (see its header).
  const largefile = path.join(here, '../../bench/studio-large.vn');
  const large = fs.readFileSync(largefile, 'latin1');
  const largeout = rawrun(largefile).replace(/stop, core \d execute \d+ inst\.\n/g, '');
  assert.equal(largeout, '3834 4950 100\n', 'the command line runs it as its header says');
  const inputs = [...programs.map((f) => [f, fs.readFileSync(path.join(examplesdir, f), 'latin1')]), ['studio-large.vn', large]];
  const largest = programs.reduce((a, b) => (fs.statSync(path.join(examplesdir, b)).size > fs.statSync(path.join(examplesdir, a)).size ? b : a));
  const page = await open();
  // The binding's work: build (compile, assemble, load) and run to the end, 11 times each.
  const figures = await page.evaluate((list) => {
    const vorn = window.studio.vorn;
    return list.map(([name, text]) => {
      const runs = [];
      let output = '';
      for (let k = 0; k < 11; k++) {
        const t0 = performance.now();
        const built = JSON.parse(vorn.build(name, text));
        const st = JSON.parse(vorn.run(2000000000, '{}'));
        runs.push(performance.now() - t0);
        output = built.ok ? st.output : built.diagnostics[0].text;
      }
      const first = runs[0];
      runs.sort((a, b) => a - b);
      return { name, bytes: text.length, first, median: runs[5], worst: runs[10], output };
    });
  }, inputs);
  for (const f of figures) {
    console.log(`# speed ${f.name}: ${f.bytes} bytes, first ${f.first.toFixed(2)} ms, median ${f.median.toFixed(2)} ms, worst ${f.worst.toFixed(2)} ms`);
    assert.equal(f.output, f.name === 'studio-large.vn' ? largeout : outputof(f.name), f.name);
  }
  for (const name of [largest, 'studio-large.vn']) {
    const f = figures.find((x) => x.name === name);
    assert.ok(f.median < 50, `${name}: build and run take ${f.median.toFixed(1)} ms`);
  }
  // The same through the page: the build, the panes and the machine drawn, the run to its end.
  for (const [name, text] of [[largest, fs.readFileSync(path.join(examplesdir, largest), 'latin1')], ['studio-large.vn', large]]) {
    const ms = await page.evaluate(async (n, t) => {
      const runs = [];
      for (let k = 0; k < 7; k++) {
        const t0 = performance.now();
        window.studio.openfile(n, t);
        await window.studio.run(false);
        runs.push(performance.now() - t0);
      }
      return runs.sort((a, b) => a - b)[3];
    }, name, text);
    assert.equal(await consoletext(page), name === 'studio-large.vn' ? largeout : outputof(name));
    figures.push({ name: `${name} through the page`, bytes: text.length, median: ms });
    console.log(`# speed ${name} through the page: median ${ms.toFixed(2)} ms`);
  }
  fs.writeFileSync(path.join(outdir, 'speed.json'), JSON.stringify(figures, null, 2));
  await close(page);
});
