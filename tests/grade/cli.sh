#!/usr/bin/env bash
# vorn grade's and vorn similar's command lines: the help (the same through `vorn help
# grade`, ending with an example), and the status 5 with a message for a bad test file, a bad
# command line, or reports that would be written over an input or over each other.
# Usage: cli.sh VORN SOURCE_DIR SCRATCH
set -uo pipefail
vorn=$1 src=$2 out=$3
rm -rf "$out" && mkdir -p "$out" && cd "$out"
course=$src/tests/grade/course
fail() { echo "FAIL: $*" >&2; exit 1; }

"$vorn" grade --help > help1.txt || fail "vorn grade --help failed"
"$vorn" help grade > help2.txt || fail "vorn help grade failed"
cmp -s help1.txt help2.txt || fail "vorn help grade and vorn grade --help differ"
last=$(grep . help1.txt | tail -1)
case "$last" in "  vorn grade "*) ;; *) fail "the help ends with '$last', not an example" ;; esac
"$vorn" similar --help > help3.txt || fail "vorn similar --help failed"
"$vorn" help similar | cmp -s - help3.txt || fail "vorn help similar and vorn similar --help differ"
last=$(grep . help3.txt | tail -1)
case "$last" in "  vorn similar "*) ;; *) fail "the help of similar ends with '$last', not an example" ;; esac

# expect STATUS TEXT-IN-STDERR COMMAND...
expect() {
  local want=$1 said=$2
  shift 2
  local status=0
  "$vorn" "$@" > stdout.txt 2> stderr.txt || status=$?
  [ "$status" = "$want" ] || fail "vorn $* ended with status $status, not $want"
  grep -qF -- "$said" stderr.txt || fail "vorn $*: standard error lacks '$said': $(cat stderr.txt)"
}
printf '[assignment]\nfile = "numbers.vn"\n[[test]]\nname = "a"\nexpected = "1"\n' > typo.toml
expect 5 "typo.toml:5: test 'a': unknown key 'expected'" grade typo.toml "$course/submissions/reference"
printf '[assignment]\nfile = "numbers.vn"\n[[test]]\nname = "a"\nexpect = "1"\nexpect_regex = "1"\n' > two.toml
expect 5 "test 'a': more than one of expect" grade two.toml "$course/submissions/reference"
expect 5 "cannot read the test file" grade nosuch.toml "$course/submissions/reference"
expect 5 "name at least one submission" grade "$course/tests.toml"
expect 5 "takes the test file alone" grade --gradescope="$out" "$course/tests.toml" x
expect 5 "one reference solution" grade --check "$course/tests.toml"
expect 5 "vorn grade: --jobs" grade --jobs 0 "$course/tests.toml" x

expect 5 "--update takes the gradebook to update from --json FILE" grade --update "$course/tests.toml" x
expect 5 "--classroom takes the test file and one submission" grade --classroom "$course/tests.toml" a b

# A report is never written over an input, however the input is named, nor two reports over
# one file: refused before anything is graded, and nothing is written.
cp -r "$course/submissions/wrong-call" sub && cp "$course/tests.toml" .
ln -s tests.toml link.toml
sum=$(cat tests.toml sub/numbers.vn | cksum)
expect 5 "the report of --json would be written over the test file tests.toml" grade tests.toml sub --json tests.toml
expect 5 "the report of --csv would be written over the test file tests.toml" grade tests.toml sub --csv link.toml
expect 5 "the report of --html would be written over the submission's file sub/numbers.vn" \
  grade tests.toml sub --html ./sub/../sub/numbers.vn
expect 5 "--csv and --json name one file, out.txt" grade tests.toml sub --csv ./out.txt --json out.txt
# "--html *.vn": the first of the programs is taken for the report's name.
cp sub/numbers.vn first.vn
expect 5 "the report of --html is named like a program, first.vn" grade tests.toml --html first.vn sub
cmp -s first.vn sub/numbers.vn || fail "the program named as a report was written over"
expect 5 "--html and --similar name one file" grade tests.toml sub --html same.html --similar ./same.html
[ "$(cat tests.toml sub/numbers.vn | cksum)" = "$sum" ] || fail "a refused report changed an input"
[ ! -e out.txt ] && [ ! -e same.html ] || fail "a refused grading wrote a report"

# vorn similar: two submissions at least, each readable, a folder's one source or --file.
expect 5 "name at least two submissions" similar "$course/similar/ada.vn"
expect 5 "cannot read nosuch.vn" similar "$course/similar/ada.vn" nosuch.vn
expect 5 "holds 13 sources: name the one to compare with --file NAME" similar "$course/similar" "$course/similar/ada.vn"
expect 5 "the report of --csv would be written over the submission" \
  similar "$course/similar/ada.vn" sub/numbers.vn --csv sub/numbers.vn
"$vorn" similar "$course/submissions/reference" "$course/submissions/wrong-call" > two.txt ||
  fail "vorn similar on two folders failed"
grep -q "^ 9[0-9].[0-9]%   9[0-9].[0-9]%  $course/submissions/reference, $course/submissions/wrong-call$" two.txt ||
  fail "vorn similar on two folders: $(cat two.txt)"

# A missing submission loses its points; a submission given as a file is that file.
status=0
"$vorn" grade "$course/tests.toml" nosuch "$course/submissions/reference/numbers.vn" > mixed.txt || status=$?
[ "$status" = 1 ] || fail "a missing submission gave status $status"
grep -q "^nosuch  *0/11  ------$" mixed.txt || fail "the missing submission: $(cat mixed.txt)"
grep -q "reference/numbers.vn  *11/11  ++++++$" mixed.txt || fail "the file submission: $(cat mixed.txt)"
echo "vorn grade's command line behaves as its help says"
