#!/usr/bin/env bash
# vorn grade as a careless user and a hostile submission meet it: --check never writes a file,
# whatever TMPDIR says; a report is written beside its name (a link there replaced, a failed
# write leaving the old report whole); names and paths of every byte reach the terminal
# escaped, the CSV as no formula, the XML well formed; points print as whole thousandths.
# Usage: hardening.sh VORN SOURCE_DIR SCRATCH
set -uo pipefail
vorn=$1 src=$2 out=$3
course=$src/tests/grade/course
rm -rf "$out" && mkdir -p "$out" && cd "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }

# --check grades the stub from memory: with TMPDIR missing or a plain file, and the reference
# in a read-only folder under the assignment's own name, it checks and leaves the folder alone.
mkdir -p ro && cp "$course/submissions/reference/numbers.vn" ro/ && cp "$course/tests.toml" .
touch plain
sum=$(cksum < ro/numbers.vn)
chmod a-w ro
for tmp in "$out/missing" "$out/plain"; do
  status=0
  (cd ro && TMPDIR=$tmp "$vorn" grade --check ../tests.toml numbers.vn) > check.txt 2>&1 || status=$?
  [ "$status" = 0 ] || fail "--check with TMPDIR=$tmp ended with status $status: $(cat check.txt)"
  grep -q "every test passes on the reference" check.txt || fail "--check with TMPDIR=$tmp: $(cat check.txt)"
done
chmod u+w ro
[ "$(cksum < ro/numbers.vn)" = "$sum" ] || fail "--check changed the reference"
[ "$(ls -A ro)" = numbers.vn ] || fail "--check left $(ls -A ro) in the reference's folder"

# A link at a report's name is replaced; its target keeps its text.
echo "the target" > target.txt
ln -s target.txt grades.csv
"$vorn" grade tests.toml "$course/submissions/reference" --csv grades.csv --json grades.json > /dev/null ||
  fail "grading the reference failed"
[ ! -L grades.csv ] || fail "the link at the report's name is still there"
[ "$(cat target.txt)" = "the target" ] || fail "the report was written through the link"
grep -q "^.*reference,3,1,2,2,2,1,11$" grades.csv || fail "the report: $(cat grades.csv)"
# The same for a feedback file: the link at its name replaced, not followed.
mkdir -p fb && ln -s ../target.txt fb/sub-reference.md
mkdir -p sub && cp -r "$course/submissions/reference" sub/
"$vorn" grade tests.toml sub/reference --feedback fb > /dev/null || fail "the feedback's grading failed"
[ ! -L fb/sub-reference.md ] && grep -q "^\*\*Score: 11 of 11\*\*$" fb/sub-reference.md ||
  fail "the feedback file: $(ls -l fb)"
[ "$(cat target.txt)" = "the target" ] || fail "the feedback was written through the link"
# A write that fails (a file-size limit of 1 KB; the JSON report is larger) leaves the
# report that stood there whole, and says so with status 5.
cp grades.json good.json
status=0
(ulimit -f 1 && "$vorn" grade tests.toml "$course/submissions/wrong-call" --json grades.json) > /dev/null 2> limit.txt ||
  status=$?
[ "$status" = 5 ] || fail "a failed write ended with status $status, not 5"
grep -q "cannot write grades.json" limit.txt || fail "the failed write: $(cat limit.txt)"
cmp -s grades.json good.json || fail "a failed write left another grades.json"
ls .grades.json* grades.json.* 2> /dev/null && fail "a failed write left its new file beside the report"

# Every byte of a name, a path and a message that is not printable UTF-8 reaches the terminal
# as \xHH: an escape and the C1 CSI in a test's name, a line end and byte 200 in a path.
cat > bytes.toml <<'TOML'
[assignment]
file = "numbers.vn"
[[test]]
name = "red\u001b[31m csi\u009b2J"
expect = "x"
TOML
sub=$(printf 'sub\nline\310')
mkdir -p "$sub" && cp "$course/submissions/reference/numbers.vn" "$sub/"
"$vorn" grade bytes.toml "$sub" --csv bytes.csv > bytes.txt
# In the CSV the path's bytes are the characters of their numbers, as in JSON: valid UTF-8.
iconv -f UTF-8 -t UTF-8 bytes.csv > /dev/null || fail "the CSV is no UTF-8: $(cat -v bytes.csv)"
python3 -c 'import sys; sys.exit("\"sub\nline\u00c8\",0,0\n" not in open(sys.argv[1], encoding="utf-8").read())' bytes.csv ||
  fail "the path in the CSV: $(cat -v bytes.csv)"
grep -q 'sub\\x0Aline\\xC8' bytes.txt || fail "the path is not escaped: $(cat -v bytes.txt)"
grep -q 'red\\x1B\[31m csi\\xC2\\x9B2J' bytes.txt || fail "the test's name is not escaped: $(cat -v bytes.txt)"
if LC_ALL=C grep -q $'[\x1b\x9b\xc8]' bytes.txt; then fail "a raw control byte reached the summary: $(cat -v bytes.txt)"; fi

# CSV cells that a spreadsheet would evaluate get a leading '; such a name reads back from the
# gradebook as itself, so that --update replaces its row.
mkdir -p -- "=cmd" "-x"
cp "$course/submissions/wrong-call/numbers.vn" "=cmd/" && cp "$course/submissions/reference/numbers.vn" -- "-x/"
"$vorn" grade tests.toml "=cmd" ./-x --json book.json --csv book.csv > /dev/null
cp "$course/submissions/reference/numbers.vn" "=cmd/"
"$vorn" grade tests.toml "=cmd" --json book.json --update --csv book.csv > /dev/null || fail "the update lost a point"
[ "$(grep -c "^'=cmd," book.csv)" = 1 ] || fail "the formula's row: $(cat book.csv)"
grep -q "^'=cmd,3,1,2,2,2,1,11$" book.csv || fail "the updated row: $(cat book.csv)"
[ "$(wc -l < book.csv)" = 3 ] || fail "the update added a row: $(cat book.csv)"

# A test name of the noncharacter U+FFFE, which TOML allows and XML 1.0 does not.
printf '[assignment]\nfile = "numbers.vn"\n[[test]]\nname = "odd \\uFFFE name"\n' > odd.toml
"$vorn" grade odd.toml "$course/submissions/reference" --junit odd.xml --html odd.html > /dev/null
xmllint --noout --schema "$src/tests/grade/junit.xsd" odd.xml 2> /dev/null || fail "the JUnit report of U+FFFE is ill formed"
grep -q 'odd \\uFFFE name' odd.xml || fail "U+FFFE is not shown as \\uFFFE"

# Points in whole thousandths, printed with the fewest decimals: 0.001, 1.999, and 0.005 of
# 0.01 (a warning's 0.005 off), summed to 1.999 of 2.01; a fourth decimal is refused.
cat > points.toml <<'TOML'
[assignment]
file = "numbers.vn"
warning_points = 0.005
[[test]]
name = "a"
points = 0.001
[[test]]
name = "b"
points = 1.999
[[test]]
name = "c"
points = 0.01
TOML
status=0
"$vorn" grade points.toml "$course/submissions/warning" --csv points.csv > points.txt || status=$?
[ "$status" = 1 ] || fail "points: status $status"
grep -q "^.*warning,0,1.994,0.005,1.999$" points.csv || fail "points in the CSV: $(cat points.csv)"
grep -q "1.999/2.01  +++$" points.txt || fail "points in the summary: $(cat points.txt)"
grep -q "^a  *0.001  1 of 1$" points.txt || fail "a test of 0.001: $(cat points.txt)"
sed 's/^points = 0.001$/points = 0.0015/' points.toml > fourth.toml
status=0
"$vorn" grade fourth.toml "$course/submissions/warning" > /dev/null 2> fourth.txt || status=$?
[ "$status" = 5 ] || fail "a fourth decimal gave status $status"
grep -q "fourth.toml:6: test 'a': 'points' has more than three decimals" fourth.txt || fail "$(cat fourth.txt)"
echo "vorn grade writes nothing it should not, and escapes what it shows"
