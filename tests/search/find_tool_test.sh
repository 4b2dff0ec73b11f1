#!/usr/bin/env bash
# quillbar-report --find on a copy of tests/data/search: the lines and their
# order, grep's exit statuses, a record that cannot be read, UTF-8 whatever
# the locale, and no file of the folder touched.
set -euo pipefail
tool=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
tab=$'\t'

mkdir "$work/app"
cp "$data"/*.mod "$data/Quillbar.ini" "$work/app/"
rm "$work/app/Broken.mod"
ls -l --time-style=full-iso "$work/app" >"$work/listing.before"

# Open record first does not apply: by name, then newest entry first.
status=0
LC_ALL=C "$tool" --dir "$work/app" --find ｃｓｖ >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 0 ] || fail "matches: exit status $status, not 0: $(cat "$work/err.txt")"
printf '%s\n' \
    "Diary${tab}1.1.0.0${tab}No 1${tab}2026/12/06${tab}${tab}csv${tab}も確認" \
    "Diary${tab}1.0.0.0${tab}No 1${tab}2026/12/01${tab}CSV 出力" \
    "ﾂｰﾙ${tab}2.0.0.0${tab}No 1${tab}2026/11/02${tab}ｶﾀｶﾅのCsv" >"$work/expected.txt"
cmp "$work/out.txt" "$work/expected.txt" || fail "lines differ: $(cat "$work/out.txt")"
[ ! -s "$work/err.txt" ] || fail "matches: something on standard error"

# Several words, a phrase across a line break, a half-width kana query.
"$tool" --dir "$work/app" --find '"出力 ＣＳＶ" 文字化け' >"$work/phrase.txt" || fail "phrase: exit status $?"
[ "$(cut -f1-3 "$work/phrase.txt")" = "Diary${tab}1.0.0.0${tab}No 1" ] || fail "phrase: $(cat "$work/phrase.txt")"
"$tool" --dir "$work/app" --find 'カタカナ' | grep -q '^ﾂｰﾙ' || fail "half-width katakana not found"

# Nothing found: 1, and nothing written.
status=0
"$tool" --dir "$work/app" --find 'どこにもない' >"$work/none.txt" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "no match: exit status $status, not 1"
[ ! -s "$work/none.txt" ] || fail "no match: something written: $(cat "$work/none.txt")"

# A record that cannot be read: the others still searched, one line naming
# it, and 2 as grep gives for an error.
cp "$data/Broken.mod" "$work/app/"
status=0
"$tool" --dir "$work/app" --find csv >"$work/broken.txt" 2>"$work/broken.err" || status=$?
[ "$status" -eq 2 ] || fail "unreadable record: exit status $status, not 2"
cmp "$work/broken.txt" "$work/expected.txt" || fail "unreadable record: the other records' lines differ"
[ "$(wc -l <"$work/broken.err")" -eq 1 ] && grep -q "Broken.mod" "$work/broken.err" ||
    fail "unreadable record: not one line naming it: $(cat "$work/broken.err")"
rm "$work/app/Broken.mod"

# Errors: nothing to search for, a name or --out beside --find, a missing folder.
for args in "--find '  '" "--find csv Diary" "--find csv --out $work/x.txt" "--dir $work/missing --find csv"; do
    status=0
    eval "\"$tool\" $args" >"$work/error.out" 2>"$work/error.err" || status=$?
    [ "$status" -eq 2 ] || fail "$args: exit status $status, not 2"
    [ -s "$work/error.err" ] || fail "$args: no message"
done
[ ! -e "$work/x.txt" ] || fail "--out beside --find made a file"

"$tool" --help | grep -q -- "--find" || fail "--help does not explain --find"

ls -l --time-style=full-iso "$work/app" >"$work/listing.after"
cmp "$work/listing.before" "$work/listing.after" || fail "the folder changed"
echo "quillbar-report --find: all checks passed"
