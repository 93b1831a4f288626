#!/usr/bin/env bash
# The course of docs/grading.md: the guide's blocks are the course's files, and vorn grade
# prints what the guide shows, writes the four reports (checked by reports.mjs, the HTML
# page in headless Chromium) and checks the test set.
# Usage: course.sh VORN SOURCE_DIR SCRATCH
set -euo pipefail
vorn=$1 src=$2 out=$3
guide=$src/docs/grading.md
course=$src/tests/grade/course
rm -rf "$out" && mkdir -p "$out"
export LC_ALL=C

# The fenced block after the guide's line "<!-- course: NAME -->".
block() {
  awk -v mark="<!-- course: $1 -->" '
    $0 == mark { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```$/ { exit }
    found == 2 { print }' "$guide"
}

fail() { echo "FAIL: $*" >&2; exit 1; }

same() {  # same NAME EXPECTED-FILE ACTUAL-FILE
  diff -u "$2" "$3" > "$out/diff.txt" || { cat "$out/diff.txt" >&2; fail "$1 differs from the guide"; }
}

block tests.toml > "$out/guide-tests.toml"
same "the test file" "$out/guide-tests.toml" "$course/tests.toml"
block submissions/reference/numbers.vn > "$out/guide-reference.vn"
same "the reference" "$out/guide-reference.vn" "$course/submissions/reference/numbers.vn"

cd "$course"
status=0
"$vorn" grade tests.toml submissions/* --csv "$out/grades.csv" --junit "$out/grades.xml" --json "$out/grades.json" \
  --html "$out/grades.html" > "$out/summary.txt" 2> "$out/stderr.txt" || status=$?
[ "$status" = 1 ] || fail "vorn grade ended with status $status, not 1"
[ ! -s "$out/stderr.txt" ] || fail "vorn grade wrote to standard error off a terminal: $(cat "$out/stderr.txt")"
block summary > "$out/guide-summary.txt"
same "the summary" "$out/guide-summary.txt" "$out/summary.txt"
block grades.csv > "$out/guide-grades.csv"
same "the gradebook" "$out/guide-grades.csv" "$out/grades.csv"

status=0
"$vorn" grade --check tests.toml submissions/reference > "$out/check.txt" || status=$?
[ "$status" = 0 ] || fail "vorn grade --check ended with status $status, not 0"
block check > "$out/guide-check.txt"
same "the check" "$out/guide-check.txt" "$out/check.txt"

# The reference alone keeps every point.
"$vorn" grade tests.toml submissions/reference > /dev/null || fail "the reference lost a point"

node "$src/tests/grade/reports.mjs" "$out" "$src"
echo "the course grades as the guide shows, in every format"
