#!/usr/bin/env bash
# The autograder files of contrib/ on the course's submissions: run_autograder in a scratch
# root laid out as the platform lays it out, and the classroom workflow, read as YAML, whose
# grading step runs as the script it is in a scratch copy of a student's repository.
# Usage: autograders.sh VORN SOURCE_DIR SCRATCH
set -euo pipefail
vorn=$1 src=$2 out=$3
course=$src/tests/grade/course
rm -rf "$out" && mkdir -p "$out"
export PATH="$(dirname "$vorn"):$PATH"
fail() { echo "FAIL: $*" >&2; exit 1; }

# run_autograder on one submission: its exit status must be 0 and results.json as expected.
# The test file's last test is seen once the grades are published.
sed 's/^visibility = "hidden"$/visibility = "after_published"/' "$course/tests.toml" > "$out/published.toml"
gradescope() {  # gradescope NAME SCORE [TESTS]
  local root=$out/gradescope-$1
  mkdir -p "$root/source" "$root/submission"
  cp "$src/contrib/gradescope/run_autograder" "$root/"
  cp "${3:-$course/tests.toml}" "$root/source/tests.toml"
  cp "$course/submissions/$1/numbers.vn" "$root/submission/"
  "$root/run_autograder" > "$root/stdout.txt" || fail "run_autograder ended with status $? on $1"
  node - "$root/results/results.json" "$2" "$1" "$(grep -c after_published "$root/source/tests.toml")" <<'JS'
const fs = require('fs');
const [file, score, name, published] = process.argv.slice(2);
const r = JSON.parse(fs.readFileSync(file, 'utf8'));
const fail = m => { console.error(`FAIL: ${file}: ${m}`); process.exit(1); };
if (r.score !== Number(score)) fail(`score ${r.score}, not ${score}`);
if (r.tests.length !== 6) fail(`${r.tests.length} tests`);
const sum = r.tests.reduce((s, t) => s + t.score, 0);
if (sum !== r.score) fail('the tests do not add up to the score');
for (const key of ['execution_time', 'output', 'stdout_visibility']) if (!(key in r)) fail(`no ${key}`);
// The job's log names every test, the hidden ones too.
if (r.stdout_visibility !== 'hidden') fail(`stdout_visibility ${r.stdout_visibility}`);
for (const t of r.tests) {
  for (const key of ['name', 'score', 'max_score', 'output', 'visibility', 'status', 'execution_time']) {
    if (!(key in t)) fail(`test ${t.name} has no ${key}`);
  }
  if (typeof t.execution_time !== 'number' || t.execution_time < 0) fail(`test ${t.name}: time ${t.execution_time}`);
  if ((t.status === 'passed') !== (t.score > 0)) fail(`test ${t.name}: status ${t.status} with score ${t.score}`);
  if (t.status === 'failed' && !t.output) fail(`test ${t.name} failed without a word`);
}
const last = r.tests.find(t => t.name === 'starts with the gcd line').visibility;
if (last !== (published === '1' ? 'after_published' : 'hidden')) fail(`the last test's visibility is ${last}`);
if (r.tests[0].max_score !== 3) fail('the first test is not worth 3');
// A submission that does not build says so once, at the top, with the diagnostic.
const diagnostic = 'numbers.vn:6:16: error: missing \')\'';
if (name === 'compile-error') {
  if (!r.output.includes(diagnostic)) fail(`the top's output: ${r.output}`);
  if (r.tests.some(t => t.output.includes(diagnostic))) fail('a test repeats the diagnostic');
} else if (!r.output.startsWith(`${score} of 11 points`)) {
  fail(`the top's output: ${r.output}`);
}
// A test says why it lost points: the line against the expected one.
if (name === 'wrong-call' && !r.tests[1].output.includes('line 1: expected "2", got "3"')) fail(r.tests[1].output);
JS
}

gradescope reference 11
gradescope wrong-call 10
gradescope compile-error 0
gradescope run-time-error 3.5 "$out/published.toml"
grep -q 'the fault is at [^ ]*numbers.vn:6, in gcd(): return gcd(b, a % b)' \
  "$out/gradescope-run-time-error/results/results.json" || fail "the fault's source line is not in results.json"

# The classroom workflow, read as YAML: the shape Classroom generates, and a reporter that
# reads the result of the step that grades.
workflow=$src/contrib/github-classroom/classroom.yml
python3 - "$workflow" "$out/grade-step.sh" <<'PY'
import sys, yaml
path, step_out = sys.argv[1:]
w = yaml.safe_load(open(path))
def fail(m):
    sys.exit(f"FAIL: {path}: {m}")
if w.get('name') != 'Autograding Tests': fail(f"name {w.get('name')!r}")
if sorted(w.get('on') or []) != ['push', 'repository_dispatch', 'workflow_dispatch']: fail(f"triggers {w.get('on')!r}")
if w.get('permissions') != {'checks': 'write', 'actions': 'read', 'contents': 'read'}: fail(f"permissions {w.get('permissions')!r}")
job = (w.get('jobs') or {}).get('run-autograding-tests')
if job is None: fail('no job run-autograding-tests')
if job.get('if') != "github.actor != 'github-classroom[bot]'": fail(f"the job's if {job.get('if')!r}")
steps = job['steps']
reporter = [s for s in steps if s.get('uses') == 'classroom-resources/autograding-grading-reporter@v1']
if len(reporter) != 1: fail('not one reporter step')
runners = reporter[0]['with']['runners'].split(',')
for r in runners:
    want = '${{ steps.%s.outputs.result }}' % r
    if reporter[0].get('env', {}).get(r.upper() + '_RESULTS') != want: fail(f"{r.upper()}_RESULTS is not {want}")
    grading = [s for s in steps if s.get('id') == r]
    if len(grading) != 1 or 'vorn grade --classroom' not in grading[0].get('run', ''): fail(f"no grading step {r}")
    open(step_out, 'w').write(grading[0]['run'])
artifacts = [s for s in steps if str(s.get('uses', '')).startswith('actions/upload-artifact@')]
if len(artifacts) != 1 or artifacts[0].get('if') != 'always()': fail('the reports are not kept whatever the points')
kept = artifacts[0]['with']['path'].split()
for report in ('vorn-grade.json', 'vorn-grade.xml'):
    if report not in kept or report not in open(step_out).read(): fail(f"{report} is not written and kept")
PY

# The grading step as its runner would run it, in a scratch copy of a student's repository:
# status 0 whatever the points, the result in GITHUB_OUTPUT, and the decoded result of the
# shape the reporter reads.
classroom() {  # classroom NAME STATUS SCORE
  local repo=$out/classroom-$1
  mkdir -p "$repo/.vorn"
  cp "$course/tests.toml" "$repo/.vorn/"
  cp "$course/submissions/$1/numbers.vn" "$repo/"
  local status=0
  (cd "$repo" && GITHUB_OUTPUT=$repo/output.txt bash -e "$out/grade-step.sh") > "$repo/log.txt" 2>&1 || status=$?
  [ "$status" = 0 ] || { cat "$repo/log.txt"; fail "the workflow's grading of $1 ended with status $status"; }
  [ -s "$repo/vorn-grade.json" ] && [ -s "$repo/vorn-grade.xml" ] || fail "the workflow left no reports for $1"
  grep -q '^result=' "$repo/output.txt" || fail "no result in GITHUB_OUTPUT for $1"
  [ "$(sed -n 's/^result=//p' "$repo/output.txt")" = "$(head -1 "$repo/log.txt")" ] ||
    fail "GITHUB_OUTPUT's result is not the one printed for $1"
  sed -n 's/^result=//p' "$repo/output.txt" | base64 -d > "$repo/result.json"
  python3 - "$repo/result.json" "$2" "$3" "$course/tests.toml" <<'PY'
import json, sys, tomllib
path, status, score, tests = sys.argv[1:]
r = json.load(open(path))
def fail(m):
    sys.exit(f"FAIL: {path}: {m}")
if set(r) != {'version', 'status', 'max_score', 'tests'}: fail(f"keys {sorted(r)}")
if r['version'] != 1: fail(f"version {r['version']}")
if r['status'] != status: fail(f"status {r['status']}, not {status}")
want = tomllib.load(open(tests, 'rb'))['test']
if r['max_score'] != sum(t.get('points', 1) for t in want): fail(f"max_score {r['max_score']}")
if [t['name'] for t in r['tests']] != [t['name'] for t in want]: fail('the tests are not the test file\'s')
for t in r['tests']:
    if set(t) != {'name', 'status', 'score', 'max_score', 'message', 'execution_time'}: fail(f"{t['name']}: keys {sorted(t)}")
    if t['status'] not in ('pass', 'fail', 'error'): fail(f"{t['name']}: status {t['status']}")
    if (t['status'] == 'pass') != (t['score'] == t['max_score']): fail(f"{t['name']}: {t['status']} with {t['score']}")
    if not t['execution_time'].endswith('s') or float(t['execution_time'][:-1]) < 0: fail(f"{t['name']}: time")
if abs(sum(t['score'] for t in r['tests']) - float(score)) > 1e-9: fail(f"the scores add up to {sum(t['score'] for t in r['tests'])}")
PY
}
classroom reference pass 11
classroom wrong-call fail 10
classroom warning fail 8
classroom compile-error error 0
echo "run_autograder and the classroom workflow grade as vorn grade does"
