#!/usr/bin/env bash
# Grading SUBMISSIONS x 10 tests twice on this machine: with the teacher's shell glue (the
# three programs and diff per test, run by xargs -P $(nproc)) and with vorn grade; both must
# agree on every test of every submission. Prints the wall times and their ratio, then the
# time vorn similar takes to compare the same submissions.
# Usage: run.sh BIN-FOLDER [SUBMISSIONS] [FOLDER]   (BIN-FOLDER holds compile, vornax, vornsim, vorn)
set -euo pipefail
bin=$(cd "$1" && pwd) count=${2:-1000} dir=${3:-/tmp/vorn-grade-bench}
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
export PATH="$bin:$PATH" LC_ALL=C
"$here/make-course.sh" "$src" "$dir" "$count"
jobs=$(nproc)

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

start=$(now)
for s in "$dir"/submissions/*; do
  for k in 0 1 2 3 4 5 6 7 8 9; do echo "$s t$k"; done
done | TESTS=$dir/tests WORK=$dir/work xargs -P "$jobs" -n 2 "$here/glue.sh" > "$dir/glue.txt" 2>/dev/null
glue=$(seconds "$start")
sort "$dir/glue.txt" > "$dir/glue-sorted.txt"

start=$(now)
status=0
vorn grade "$dir/tests.toml" "$dir"/submissions/* --csv "$dir/vorn.csv" > /dev/null || status=$?
vorn_time=$(seconds "$start")
[ "$status" -le 1 ] || { echo "vorn grade failed with status $status" >&2; exit 1; }

# Both verdicts, "SUB TEST pass|fail", sorted.
awk -F, 'NR == 1 { for (i = 2; i < NF; i++) name[i] = $i; next }
         { n = split($1, p, "/"); for (i = 2; i < NF; i++) print p[n], name[i], ($i > 0 ? "pass" : "fail") }' \
  "$dir/vorn.csv" | sort > "$dir/vorn-sorted.txt"
lines=$(wc -l < "$dir/glue-sorted.txt")
[ "$lines" = $((count * 10)) ] || { echo "the glue gave $lines verdicts, not $((count * 10))" >&2; exit 1; }
diff -q "$dir/glue-sorted.txt" "$dir/vorn-sorted.txt" > /dev/null ||
  { echo "the glue and vorn grade disagree:" >&2; diff "$dir/glue-sorted.txt" "$dir/vorn-sorted.txt" | head >&2; exit 1; }
passes=$(grep -c ' pass$' "$dir/glue-sorted.txt" || true)

# vorn similar on the same submissions, distinct programs from eight solutions written apart.
start=$(now)
vorn similar "$dir"/submissions/* --top 50 --csv "$dir/similar.csv" > /dev/null ||
  { echo "vorn similar failed" >&2; exit 1; }
similar_time=$(seconds "$start")
distinct=$(for f in "$dir"/submissions/*/numbers.vn; do md5sum < "$f"; done | sort -u | wc -l)

printf 'submissions x tests: %d x 10, %d passed, the same verdicts both ways; %d processors\n' "$count" "$passes" "$jobs"
printf 'shell glue (xargs -P %d): %.2f s\n' "$jobs" "$glue"
printf 'vorn grade:               %.2f s\n' "$vorn_time"
awk -v g="$glue" -v v="$vorn_time" 'BEGIN { printf "ratio:                    %.1fx\n", g / v }'
printf 'vorn similar:             %.2f s (%d distinct submissions)\n' "$similar_time" "$distinct"
