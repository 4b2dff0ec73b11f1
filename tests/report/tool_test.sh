#!/usr/bin/env bash
# quillbar-report on a copy of tests/data/report: the report's bytes on
# standard output and in a file, the folder beside the tool as default, the
# error for a missing record, and no file of the folder touched.
set -euo pipefail
tool=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/app"
cp "$data/Diary.mod" "$data/Quillbar.ini" "$work/app/"
cp -p "$work/app/Diary.mod" "$work/app/Quillbar.ini" "$work/"
ls -l --time-style=full-iso "$work/app" >"$work/listing.before"

"$tool" --dir "$work/app" Diary >"$work/stdout.txt" || fail "exit status $? on standard output"
cmp "$work/stdout.txt" "$data/expected.txt" || fail "standard output differs from expected.txt"

"$tool" --dir "$work/app" --out "$work/out.txt" Diary || fail "exit status $? with --out"
cmp "$work/out.txt" "$data/expected.txt" || fail "--out file differs from expected.txt"

# A locale whose short date code page 932 cannot hold (Arabic-Indic digits)
# still writes the report, with the dates in the Japanese form.
LC_ALL=ar_EG.UTF-8 "$tool" --dir "$work/app" --out "$work/arabic.txt" Diary 2>"$work/arabic.err" ||
    fail "exit status $? under ar_EG: $(cat "$work/arabic.err")"
cmp "$work/arabic.txt" "$data/expected.txt" || fail "under ar_EG the report differs from expected.txt"

# Without --dir the folder that holds the tool is used.
cp "$tool" "$work/app/quillbar-report"
(cd / && "$work/app/quillbar-report" Diary >"$work/beside.txt") || fail "exit status $? beside the records"
rm "$work/app/quillbar-report"
cmp "$work/beside.txt" "$data/expected.txt" || fail "report beside the records differs"

# A missing record is an error naming the file, and nothing is written.
status=0
"$tool" --dir "$work/app" --out "$work/missing.txt" Missing 2>"$work/err.txt" >"$work/missing.stdout" || status=$?
[ "$status" -eq 1 ] || fail "missing record: exit status $status, not 1"
grep -q "Missing.mod" "$work/err.txt" || fail "missing record: no message naming the file: $(cat "$work/err.txt")"
[ ! -e "$work/missing.txt" ] || fail "missing record: an output file was made"
[ ! -s "$work/missing.stdout" ] || fail "missing record: something on standard output"
[ ! -e "$work/app/Missing.mod" ] || fail "missing record: a record file was made"

# No record name at all is an error too.
status=0
"$tool" --dir "$work/app" 2>/dev/null >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "no name: exit status $status, not 1"

"$tool" --help >"$work/help.txt" || fail "--help failed"
grep -q -- "--dir" "$work/help.txt" && grep -q -- "--out" "$work/help.txt" && grep -q "NAME" "$work/help.txt" ||
    fail "--help does not explain the use"

# Reads only: the folder holds the same files with the same bytes and times.
ls -l --time-style=full-iso "$work/app" >"$work/listing.after"
cmp "$work/listing.before" "$work/listing.after" || fail "the folder changed"
cmp "$work/app/Diary.mod" "$work/Diary.mod" && cmp "$work/app/Quillbar.ini" "$work/Quillbar.ini" ||
    fail "a file of the folder changed"
# Templates that cannot be read make no report that would pass for the
# real one: an error naming the file, exit status 1, nothing written.
mkdir -p "$work/unreadable"
cp "$work/Diary.mod" "$work/unreadable/Diary.mod"
mkdir "$work/unreadable/Quillbar.ini"
status=0
"$tool" --dir "$work/unreadable" --out "$work/unreadable.txt" Diary 2>"$work/err.txt" >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "unreadable settings: exit status $status, not 1"
grep -q "Quillbar.ini を読み込めません" "$work/err.txt" ||
    fail "unreadable settings: no message naming the file: $(cat "$work/err.txt")"
[ ! -e "$work/unreadable.txt" ] || fail "unreadable settings: an output file was made"
echo "quillbar-report: all checks passed"
