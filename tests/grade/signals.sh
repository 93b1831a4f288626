#!/usr/bin/env bash
# The children of vorn grade and vorn race end with vorn: after SIGTERM, SIGINT or SIGKILL to
# vorn, as timeout and CI runners send them, no grading child or race worker runs on (each
# would otherwise run until its own CPU guard); an interrupted --check leaves no file.
# Usage: signals.sh VORN SOURCE_DIR SCRATCH
set -uo pipefail
set -m  # each command in a process group of its own, where SIGINT is not ignored
vorn=$1 out=$3
rm -rf "$out" && mkdir -p "$out" && cd "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Programs that run for a long time: each test of each submission runs to a limit of 2^30.
mkdir -p tmp subs
printf '[assignment]\nfile = "p.vn"\nlimit = 1073741824\n[[test]]\nname = "a"\n[[test]]\nname = "b"\n' > tests.toml
for k in 1 2 3 4; do mkdir -p "subs/s$k" && printf 'main()\n  while (1)\n    ;\n' > "subs/s$k/p.vn"; done
printf 'main()\n  while (1)\n    ;\n' > loop.vn

# Whether a process runs: it exists and is no zombie.
alive() { [ -e "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2> /dev/null; }

# stopped SIGNAL NAME CHILDREN COMMAND...: runs the command, waits for that many children,
# sends the signal to vorn alone, and fails when a child runs on two seconds after vorn ended.
stopped() {
  local signal=$1 name=$2 count=$3
  shift 3
  "$@" > /dev/null 2>&1 &
  local pid=$! children="" waited=0
  while [ "$(pgrep -P "$pid" | wc -l)" -lt "$count" ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -lt 200 ] || { kill -KILL "$pid"; fail "$name: vorn started no $count children"; }
  done
  children=$(pgrep -P "$pid" | tr '\n' ' ')
  kill "-$signal" "$pid"
  wait "$pid" 2> /dev/null
  sleep 2
  for c in $children; do
    if alive "$c"; then
      kill -KILL $children 2> /dev/null
      fail "$name: child $c runs on after SIG$signal to vorn"
    fi
  done
}

for signal in TERM INT KILL; do
  stopped "$signal" "vorn grade" 2 "$vorn" grade tests.toml subs/s1 subs/s2 subs/s3 subs/s4 --jobs 2
  stopped "$signal" "vorn race" 2 "$vorn" race loop.vn --seeds 1-1000000 --limit 1000000 --jobs 2
  # The stub's child ends at once; the reference's runs on.
  TMPDIR=$out/tmp stopped "$signal" "vorn grade --check" 1 "$vorn" grade --check tests.toml subs/s1
  [ -z "$(ls -A tmp)" ] || fail "vorn grade --check left $(ls -A tmp) after SIG$signal"
  [ "$(ls -A subs/s1)" = p.vn ] || fail "vorn grade --check wrote into the reference's folder"
done
echo "no child of vorn grade or vorn race outlives vorn"
