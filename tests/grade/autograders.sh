#!/usr/bin/env bash
# The autograder files of contrib/ on the course's submissions: run_autograder in a scratch
# root laid out as the platform lays it out, and the classroom workflow's grading step run as
# the script it is, in a scratch copy of a student's repository.
# Usage: autograders.sh VORN SOURCE_DIR SCRATCH
set -euo pipefail
vorn=$1 src=$2 out=$3
course=$src/tests/grade/course
rm -rf "$out" && mkdir -p "$out"
export PATH="$(dirname "$vorn"):$PATH"
fail() { echo "FAIL: $*" >&2; exit 1; }

# run_autograder on one submission: its exit status must be 0 and results.json as expected.
gradescope() {  # gradescope NAME SCORE
  local root=$out/gradescope-$1
  mkdir -p "$root/source" "$root/submission"
  cp "$src/contrib/gradescope/run_autograder" "$root/"
  cp "$course/tests.toml" "$root/source/"
  cp "$course/submissions/$1/numbers.vn" "$root/submission/"
  "$root/run_autograder" > "$root/stdout.txt" || fail "run_autograder ended with status $? on $1"
  node - "$root/results/results.json" "$2" "$course/tests.toml" <<'JS'
const fs = require('fs');
const [file, score] = process.argv.slice(2);
const r = JSON.parse(fs.readFileSync(file, 'utf8'));
const fail = m => { console.error(`FAIL: ${file}: ${m}`); process.exit(1); };
if (r.score !== Number(score)) fail(`score ${r.score}, not ${score}`);
if (r.tests.length !== 6) fail(`${r.tests.length} tests`);
const sum = r.tests.reduce((s, t) => s + t.score, 0);
if (sum !== r.score) fail('the tests do not add up to the score');
for (const t of r.tests) {
  for (const key of ['name', 'score', 'max_score', 'output', 'visibility', 'status']) {
    if (!(key in t)) fail(`test ${t.name} has no ${key}`);
  }
  if ((t.status === 'passed') !== (t.score > 0)) fail(`test ${t.name}: status ${t.status} with score ${t.score}`);
  if (t.status === 'failed' && !t.output) fail(`test ${t.name} failed without a word`);
}
if (r.tests.find(t => t.name === 'starts with the gcd line').visibility !== 'hidden') fail('the hidden test is not hidden');
if (r.tests[0].max_score !== 3) fail('the first test is not worth 3');
JS
}

gradescope reference 11
gradescope wrong-call 10
gradescope compile-error 0

# The commands of the workflow's step "Grade", as its runner would run them.
workflow=$src/contrib/github-classroom/vorn-grade.yml
awk '
  /^ *- name: Grade$/ { step = 1; next }
  step == 1 && /^ *run: \|$/ { step = 2; match($0, /^ */); indent = RLENGTH; next }
  step == 2 { match($0, /^ */); if (RLENGTH <= indent && $0 != "") exit; print substr($0, indent + 3) }
' "$workflow" > "$out/grade-step.sh"
grep -q 'vorn grade' "$out/grade-step.sh" || fail "no grading step in $workflow"

classroom() {  # classroom NAME EXPECTED-STATUS
  local repo=$out/classroom-$1
  mkdir -p "$repo/.vorn"
  cp "$course/tests.toml" "$repo/.vorn/"
  cp "$course/submissions/$1/numbers.vn" "$repo/"
  local status=0
  (cd "$repo" && bash -e "$out/grade-step.sh") > "$repo/log.txt" 2>&1 || status=$?
  [ "$status" = "$2" ] || { cat "$repo/log.txt"; fail "the workflow's grading of $1 ended with status $status, not $2"; }
  [ -s "$repo/vorn-grade.json" ] || fail "the workflow left no report for $1"
}
classroom reference 0
classroom wrong-call 1
grep -q 'failed: isprime at 1 and 2' "$out/classroom-wrong-call/log.txt" || fail "the job's log does not say which test failed"
echo "run_autograder and the classroom workflow grade as vorn grade does"
