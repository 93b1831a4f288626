// vorn dap through the protocol's test client: launch, breakpoints on source lines, on
// functions and on lines of the assembly, the stack with its functions, the locals by name,
// steps forward and back, reverse continue, pause, memory, evaluation, both cores as
// threads, and the run's end with its output and vorn run's status.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { describe, it, beforeEach, afterEach } = require('node:test');
const { DebugClient } = require('@vscode/debugadapter-testsupport');

const vorn = process.env.VORN;
const examples = path.join(process.env.VORN_ROOT, 'examples');

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-dap-'));
// fact: line 2 is the recursion's base, line 4 the call of itself, line 7 main's print.
const fact = path.join(dir, 'fact.vn');
fs.writeFileSync(fact, 'fact(n)\n  if (n <= 1)\n    return 1\n  return n * fact(n - 1)\n\nmain()\n  print(fact(4), "\\n")\n');
const forever = path.join(dir, 'forever.vn');
fs.writeFileSync(forever, 'main()\n  i = 0\n  while (1)\n    i = i + 1\n');
const fault = path.join(dir, 'fault.vn');
fs.writeFileSync(fault, 'main()\n  z = 0\n  print(1 / z)\n');

let dc;
beforeEach(async () => {
  dc = new DebugClient(vorn, 'dap', 'vorn');
  dc.defaultTimeout = 10000;
  await dc.start();
});
afterEach(async () => {
  await dc.stop();
});

// The locals of the innermost frame of a thread, by name.
async function locals(threadId = 1) {
  const stack = await dc.stackTraceRequest({ threadId });
  const scopes = await dc.scopesRequest({ frameId: stack.body.stackFrames[0].id });
  const scope = scopes.body.scopes.find((s) => s.name === 'Locals');
  const vars = await dc.variablesRequest({ variablesReference: scope.variablesReference });
  return Object.fromEntries(vars.body.variables.map((v) => [v.name, v.value]));
}

// Launched and stopped before the first instruction.
async function entry(program) {
  await Promise.all([dc.configurationSequence(), dc.launch({ program, stopOnEntry: true }), dc.assertStoppedLocation('entry', {})]);
}

async function topline(threadId = 1) {
  const stack = await dc.stackTraceRequest({ threadId });
  return stack.body.stackFrames[0];
}

describe('vorn dap', () => {
  it('stops at a source breakpoint, shows the stack and locals, steps over and back, and ends with the output', async () => {
    await dc.hitBreakpoint({ program: fact }, { path: fact, line: 3 });
    const stack = await dc.stackTraceRequest({ threadId: 1 });
    assert.deepStrictEqual(stack.body.stackFrames.map((f) => [f.name, f.line]), [
      ['fact', 3], ['fact', 4], ['fact', 4], ['fact', 4], ['main', 7],
    ]);
    assert.deepStrictEqual(await locals(), { n: '1' });
    // The registers scope names each register; the locals' type is their register.
    const scopes = await dc.scopesRequest({ frameId: stack.body.stackFrames[1].id });
    const vars = await dc.variablesRequest({ variablesReference: scopes.body.scopes[0].variablesReference });
    assert.deepStrictEqual(vars.body.variables.map((v) => [v.name, v.value, v.type]), [['n', '2', 'r1']]);

    await Promise.all([dc.nextRequest({ threadId: 1 }), dc.waitForEvent('stopped')]);
    assert.strictEqual((await topline()).line, 4);
    assert.deepStrictEqual(await locals(), { n: '2' });
    await Promise.all([dc.stepBackRequest({ threadId: 1 }), dc.waitForEvent('stopped')]);
    assert.strictEqual((await topline()).line, 3);
    assert.deepStrictEqual(await locals(), { n: '1' });

    await dc.setBreakpointsRequest({ source: { path: fact }, breakpoints: [] });
    const exited = dc.waitForEvent('exited');
    await Promise.all([dc.continueRequest({ threadId: 1 }), dc.assertOutput('stdout', '24\n')]);
    assert.strictEqual((await exited).body.exitCode, 0);
  });

  it('stops at a function breakpoint, steps in and out, and goes back to it with reverse continue', async () => {
    await entry(fact);
    const bps = await dc.setFunctionBreakpointsRequest({ breakpoints: [{ name: 'fact' }] });
    assert.strictEqual(bps.body.breakpoints[0].verified, true);
    await Promise.all([dc.continueRequest({ threadId: 1 }), dc.assertStoppedLocation('breakpoint', { line: 2 })]);
    assert.deepStrictEqual(await locals(), { n: '4' });
    await dc.setFunctionBreakpointsRequest({ breakpoints: [] });
    await Promise.all([dc.stepInRequest({ threadId: 1 }), dc.waitForEvent('stopped')]);
    assert.strictEqual((await topline()).line, 4);
    await Promise.all([dc.stepOutRequest({ threadId: 1 }), dc.waitForEvent('stopped')]);
    assert.strictEqual((await topline()).name, 'main');
    await dc.setFunctionBreakpointsRequest({ breakpoints: [{ name: 'fact' }] });
    await Promise.all([dc.reverseContinueRequest({ threadId: 1 }), dc.assertStoppedLocation('breakpoint', { line: 2 })]);
    // The last time a core reached fact's first statement: the innermost call, n = 1.
    assert.deepStrictEqual(await locals(), { n: '1' });
  });

  it('stops at a line of the assembly a source became', async () => {
    await entry(fact);
    const frame = await topline();
    assert.strictEqual(frame.source.sourceReference, 1);
    const code = await dc.sourceRequest({ sourceReference: 1 });
    const lines = code.body.content.split('\n');
    const at = lines.findIndex((l) => /^\s*mul\b/.test(l)) + 1;
    assert.ok(at > 0, 'the assembly multiplies');
    const bps = await dc.setBreakpointsRequest({ source: { sourceReference: 1 }, breakpoints: [{ line: at }] });
    assert.strictEqual(bps.body.breakpoints[0].verified, true);
    await Promise.all([dc.continueRequest({ threadId: 1 }), dc.assertStoppedLocation('breakpoint', { line: 4 })]);
    assert.deepStrictEqual(await locals(), { n: '2' });
  });

  it('evaluates names and registers and reads memory', async () => {
    const prog = path.join(dir, 'globals.vn');
    fs.writeFileSync(prog, 'count\ntable[3]\n\nmain()\n  k = 7\n  table[1] = 258\n  count = k + 1\n  print(count, "\\n")\n');
    await dc.hitBreakpoint({ program: prog }, { path: prog, line: 8 });
    const frameId = (await topline()).id;
    const value = async (expression) => (await dc.evaluateRequest({ expression, frameId })).body;
    assert.strictEqual((await value('k')).result, '7');
    assert.strictEqual((await value('count')).result, '8');
    assert.strictEqual((await value('table')).result, '[0, 258, 0]');
    assert.strictEqual((await value('retval')).result, (await value('$r28')).result);
    const element = await value('table[1]');
    assert.strictEqual(element.result, '258');
    // Word 5002 as four bytes, the low byte first: 258 = 0x0102.
    const mem = await dc.send('readMemory', { memoryReference: element.memoryReference, count: 4 });
    assert.deepStrictEqual([...Buffer.from(mem.body.data, 'base64')], [2, 1, 0, 0]);
    await assert.rejects(dc.evaluateRequest({ expression: 'nothing', frameId }), /no local, global or register nothing/);
  });

  it('pauses a run that goes on, and ends it at the limit with status 4', async () => {
    await dc.launch({ program: forever, limit: 100000000 });
    await dc.configurationDoneRequest();
    await new Promise((r) => setTimeout(r, 200));
    await Promise.all([dc.pauseRequest({ threadId: 1 }), dc.assertStoppedLocation('pause', {})]);
    const i = Number((await locals()).i);
    assert.ok(i > 0, `i went up to ${i}`);
    await dc.stop();
    dc = new DebugClient(vorn, 'dap', 'vorn');
    await dc.start();
    const exited = dc.waitForEvent('exited');
    await Promise.all([dc.launch({ program: forever, limit: 500 }), dc.configurationDoneRequest()]);
    assert.strictEqual((await exited).body.exitCode, 4);
  });

  it('ends a run-time error with status 3 and its diagnostic', async () => {
    const exited = dc.waitForEvent('exited');
    const [, , said] = await Promise.all([dc.launch({ program: fault }), dc.configurationDoneRequest(),
      dc.assertOutput('console', 'vorn: core 0 stopped at a run-time error')]);
    assert.match(said.body.output, /fault\.vn:3: run-time error: division by zero in main\(\)/);
    assert.strictEqual((await exited).body.exitCode, 3);
  });

  it('shows both cores as threads once core 1 has started', async () => {
    const prog = path.join(examples, 'dualcore.vn');
    await dc.hitBreakpoint({ program: prog }, { path: prog, line: 21 });
    const threads = await dc.threadsRequest();
    assert.deepStrictEqual(threads.body.threads.map((t) => t.name), ['core 0', 'core 1']);
    const stack = await dc.stackTraceRequest({ threadId: 2 });
    assert.strictEqual(stack.body.stackFrames[0].name, 'worker');
    const main = await dc.stackTraceRequest({ threadId: 1 });
    assert.strictEqual(main.body.stackFrames[0].name, 'main');
  });

  it('debugs an assembly text by its own lines and refuses a file that does not build', async () => {
    const prog = path.join(examples, 'asm-fact.s');
    await dc.hitBreakpoint({ program: prog }, { path: prog, line: 29 });
    assert.strictEqual((await topline()).name, 'FACT');
    await dc.stop();
    dc = new DebugClient(vorn, 'dap', 'vorn');
    await dc.start();
    const broken = path.join(dir, 'broken.vn');
    fs.writeFileSync(broken, 'main()\n  x = (1\n');
    await dc.initializeRequest();
    await assert.rejects(dc.launchRequest({ program: broken }), /does not build/);
  });
});
