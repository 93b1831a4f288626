#!/usr/bin/env bash
# The course of docs/grading.md: the guide's blocks are the course's files, and vorn grade
# prints what the guide shows, writes every report (the JUnit XML checked against a schema of
# its required attributes, the rest by reports.mjs, the HTML pages in headless Chromium), the
# feedback files, an update of the gradebook, Classroom's result, the check of the test set
# and the similarity of a second class's solutions.
# Usage: course.sh VORN SOURCE_DIR SCRATCH
set -euo pipefail
vorn=$1 src=$2 out=$3
guide=$src/docs/grading.md
course=$src/tests/grade/course
rm -rf "$out" && mkdir -p "$out"
export LC_ALL=C

# The fenced block after the guide's line "<!-- course: NAME -->", up to the fence that closes
# it (as long as the one that opened it, so that a block may hold shorter fences).
block() {
  awk -v mark="<!-- course: $1 -->" '
    $0 == mark { found = 1; next }
    found == 1 && /^```/ { found = 2; match($0, /^`+/); fence = substr($0, 1, RLENGTH); next }
    found == 2 && $0 == fence { exit }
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
SOURCE_DATE_EPOCH=1767225600 "$vorn" grade tests.toml submissions/* --csv "$out/grades.csv" --junit "$out/grades.xml" \
  --json "$out/grades.json" --html "$out/grades.html" --feedback "$out/feedback" --similar "$out/similar.html" \
  > "$out/summary.txt" 2> "$out/stderr.txt" || status=$?
[ "$status" = 1 ] || fail "vorn grade ended with status $status, not 1"
[ ! -s "$out/stderr.txt" ] || fail "vorn grade wrote to standard error off a terminal: $(cat "$out/stderr.txt")"
block summary > "$out/guide-summary.txt"
same "the summary" "$out/guide-summary.txt" "$out/summary.txt"
block grades.csv > "$out/guide-grades.csv"
same "the gradebook" "$out/guide-grades.csv" "$out/grades.csv"

# JUnit XML against the schema in which every attribute a report reader needs is required;
# the report of the grader before errors, times, timestamp and hostname fails it.
xmllint --noout --schema "$src/tests/grade/junit.xsd" "$out/grades.xml" 2> "$out/xmllint.txt" ||
  { cat "$out/xmllint.txt" >&2; fail "the JUnit report does not validate"; }
if xmllint --noout --schema "$src/tests/grade/junit.xsd" "$src/tests/grade/junit-old.xml" 2> /dev/null; then
  fail "the schema takes the old report's shape: it checks nothing"
fi
grep -q 'timestamp="2026-01-01T00:00:00"' "$out/grades.xml" || fail "the timestamp is not SOURCE_DATE_EPOCH's"
grep -q '<error type="compile" ' "$out/grades.xml" || fail "a submission that does not compile is no error"
grep -q '<failure type="output" ' "$out/grades.xml" || fail "a wrong output is no failure"
grep -q '<failure type="warning" ' "$out/grades.xml" || fail "a warning's cost is no failure"

# A feedback file per submission; the guide shows one.
[ "$(ls "$out/feedback" | wc -l)" = 9 ] || fail "not one feedback file per submission: $(ls "$out/feedback")"
block feedback/submissions-wrong-output.md > "$out/guide-feedback.md"
same "the feedback" "$out/guide-feedback.md" "$out/feedback/submissions-wrong-output.md"
grep -q "does not compile: submissions/compile-error/numbers.vn:6:16" "$out/feedback/submissions-compile-error.md" ||
  fail "the feedback of compile-error lacks the build's diagnostic"
grep -q "numbers.vn:1: warning: the file begins with a UTF-8 byte-order mark" "$out/feedback/submissions-warning.md" ||
  fail "the feedback of warning lacks the deduction's line"

# Re-grading one student in a copy of the course keeps every other row of the gradebook.
cp -r "$course" "$out/again"
cd "$out/again"
"$vorn" grade tests.toml submissions/* --json grades.json > /dev/null || true
cp submissions/reference/numbers.vn submissions/wrong-call/numbers.vn
status=0
"$vorn" grade tests.toml submissions/wrong-call --json grades.json --update --csv grades.csv > update.txt || status=$?
[ "$status" = 0 ] || fail "the update ended with status $status, not 0"
grep -q "^submissions/wrong-call  *11/11  ++++++$" update.txt || fail "the update's summary: $(cat update.txt)"
block update > "$out/guide-update.csv"
same "the updated gradebook" "$out/guide-update.csv" grades.csv
# The same again with a test file of other points: the gradebook is refused, and kept.
sed 's/^points = 3$/points = 4/' tests.toml > other.toml
cp grades.json kept.json
status=0
"$vorn" grade other.toml submissions/wrong-call --json grades.json --update 2> refused.txt > /dev/null || status=$?
[ "$status" = 5 ] || fail "a gradebook of other tests gave status $status, not 5"
grep -q "cannot update grades.json: its test 1 is 'prints the table' of 3 points" refused.txt ||
  fail "the refusal: $(cat refused.txt)"
cmp -s grades.json kept.json || fail "a refused update changed the gradebook"
cd "$course"

# Classroom's result, decoded; its times masked.
mask() { sed -E 's/"execution_time": "[0-9.]+s"/"execution_time": "Ts"/'; }
"$vorn" grade --classroom tests.toml submissions/wrong-call | base64 -d |
  python3 -c 'import json, sys; print(json.dumps(json.load(sys.stdin), indent=2))' | mask > "$out/classroom.json"
block classroom | mask > "$out/guide-classroom.json"
same "Classroom's result" "$out/guide-classroom.json" "$out/classroom.json"

status=0
"$vorn" grade --check tests.toml submissions/reference > "$out/check.txt" || status=$?
[ "$status" = 0 ] || fail "vorn grade --check ended with status $status, not 0"
block check > "$out/guide-check.txt"
same "the check" "$out/guide-check.txt" "$out/check.txt"

# The second class's solutions, compared.
cd "$course/similar"
"$vorn" similar --base starter.vn ada.vn ben.vn cleo.vn cleo-all.vn cleo-comments.vn cleo-renamed.vn \
  cleo-reordered.vn dev.vn eli.vn fay.vn gus.vn hal.vn --top 12 --html "$out/similar-class.html" > "$out/similar.txt"
block similar > "$out/guide-similar.txt"
same "the similarity" "$out/guide-similar.txt" "$out/similar.txt"
cd "$course"

# The reference alone keeps every point.
"$vorn" grade tests.toml submissions/reference > /dev/null || fail "the reference lost a point"

node "$src/tests/grade/reports.mjs" "$out" "$src"
echo "the course grades as the guide shows, in every format"
