#!/usr/bin/env bash
# The benchmark's course: SUBMISSIONS folders of distinct programs, made from the solutions of
# the guide's assignment written apart and, in every 20, from the four wrong variants of the
# guide's course, each disguised (make-submissions.py); ten tests as drivers with the output
# the reference gives, for the glue, and the same ten tests as a vorn test file.
# Usage: make-course.sh SOURCE_DIR FOLDER SUBMISSIONS
set -euo pipefail
src=$1 dir=$2 count=$3
course=$src/tests/grade/course/submissions
rm -rf "$dir" && mkdir -p "$dir/tests" "$dir/work"
python3 "$src/bench/grade/make-submissions.py" "$src" "$dir" "$count"

# The drivers: the submission's own main, then nine calls.
: > "$dir/tests/t0.vn"
calls=("gcd(12, 18)" "gcd(7, 13)" "gcd(0, 5)" "isprime(1)" "isprime(2)" "isprime(97)" "isprime(91)"
       "gcd(1071, 462)" "isprime(7919)")
for k in 1 2 3 4 5 6 7 8 9; do
  printf 'main()\n  print(%s, "\\n")\n' "${calls[k - 1]}" > "$dir/tests/t$k.vn"
done

# The reference's output for each test: what vornsim prints between its load line and its
# stop line, which is what the test file compares.
ref=$course/reference
{
  printf '[assignment]\nfile = "numbers.vn"\n'
  for k in 0 1 2 3 4 5 6 7 8 9; do
    cat "$ref/numbers.vn" "$dir/tests/t$k.vn" > "$dir/work/ref.vn"
    compile "$dir/work/ref.vn" > "$dir/work/ref.s"
    (cd "$dir/work" && vornax ref.s > /dev/null && vornsim ref.obj) | tail -n +2 | head -n -1 > "$dir/tests/t$k.out"
    printf '\n[[test]]\nname = "t%d"\n' "$k"
    [ "$k" = 0 ] || printf "main = '''\\n%s'''\\n" "$(cat "$dir/tests/t$k.vn")
"
    printf "expect = '''\\n%s'''\\n" "$(cat "$dir/tests/t$k.out")
"
  done
} > "$dir/tests.toml"
