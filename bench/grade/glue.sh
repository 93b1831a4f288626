#!/usr/bin/env bash
# The shell glue a teacher writes without vorn grade: one submission against one test, with
# the three programs and diff. The test is a driver (a main put after the submission's
# functions; an empty one keeps the submission's own) and the output the program must print;
# vornsim's last line must say that core 0 stopped.
# Usage: TESTS=folder WORK=folder glue.sh SUBMISSION-FOLDER TEST-NAME; prints "SUB TEST pass|fail".
sub=$1 test=$2 tests=$TESTS work=$WORK
dir=$work/$(basename "$sub")-$test
mkdir -p "$dir"
cat "$sub/numbers.vn" "$tests/$test.vn" > "$dir/prog.vn"
if compile "$dir/prog.vn" > "$dir/prog.s" && (cd "$dir" && vornax prog.s > /dev/null) &&
   (cd "$dir" && vornsim prog.obj) | tail -n +2 > "$dir/ran.txt" &&
   tail -n 1 "$dir/ran.txt" | grep -q '^stop, core 0 execute ' &&
   head -n -1 "$dir/ran.txt" | diff -q - "$tests/$test.out" > /dev/null; then
  echo "$(basename "$sub") $test pass"
else
  echo "$(basename "$sub") $test fail"
fi
