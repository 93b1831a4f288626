#!/usr/bin/env bash
# vorn grade's command line: the help (the same through `vorn help grade`, ending with an
# example), and the status 5 with a message for a bad test file or a bad command line.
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

# A missing submission loses its points; a submission given as a file is that file.
status=0
"$vorn" grade "$course/tests.toml" nosuch "$course/submissions/reference/numbers.vn" > mixed.txt || status=$?
[ "$status" = 1 ] || fail "a missing submission gave status $status"
grep -q "^nosuch  *0/11  ------$" mixed.txt || fail "the missing submission: $(cat mixed.txt)"
grep -q "reference/numbers.vn  *11/11  ++++++$" mixed.txt || fail "the file submission: $(cat mixed.txt)"
echo "vorn grade's command line behaves as its help says"
