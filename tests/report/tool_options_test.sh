#!/usr/bin/env bash
# quillbar-report's choices on a small record: each option's report, the
# template sets, the company name kept by the program, and bad values
# (a clear message, exit status 2, nothing written anywhere).
set -euo pipefail
tool=$1
sets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cp932() { iconv -f UTF-8 -t CP932; }

app="$work/app"
mkdir "$app"
# Entries dated out of order, two on one day, a kana text, a version name
# held twice; compact templates: one line per entry, "number date>text".
printf '%s\r\n' '[version]' 'count=4' \
    'name0=1.0' 'date0=2026/12/01' 'name1=1.1' 'date1=2026/12/20' \
    'name2=2.0' 'date2=2026/12/28' 'name3=1.1' 'date3=2026/12/29' \
    '[debug]' 'count0=4' 'count1=1' 'count2=2' 'count3=1' \
    'text0-0=a' 'date0-0=2026/12/16' 'text0-1=b' 'date0-1=2026/12/14' \
    'text0-2=c' 'date0-2=2026/12/16' 'text0-3=d' 'date0-3=2026/12/10' \
    'text1-0=かな' 'date1-0=2026/12/20' \
    'text2-0=f' 'date2-0=2026/12/28' 'text2-1=g' 'date2-1=2026/12/22' \
    'text3-0=h' 'date3-0=2026/12/29' \
    '[application]' 'creator=山田' | cp932 >"$app/Log.mod"
printf '%s\r\n' '[output]' 'versepa=' 'debsepa=' 'before=%APPNAME% %COMPANY%' 'after=end' \
    'verfont=[%NAME%]' 'debfont=%NUMBER% %DATE%>' '[information]' 'company=株式会社テスト' |
    cp932 >"$app/Quillbar.ini"
cp -p "$app/Log.mod" "$app/Quillbar.ini" "$work/"
listing() { ls -l --time-style=full-iso "$app"; }
listing >"$work/listing.before"

# The report for the options, in UTF-8 with LF, as lines joined by "|".
report() { "$tool" --dir "$app" --encoding utf-8 "$@" Log | paste -sd'|'; }
check() {
    local expected=$1
    shift
    local got
    got=$(report "$@") || fail "$*: exit status $?"
    [ "$got" = "$expected" ] || fail "$*: got      $got
                              expected $expected"
}

head='Log 株式会社テスト'
check "$head|[1.0]|1 2026/12/16>a|2 2026/12/14>b|3 2026/12/16>c|4 2026/12/10>d|[1.1]|1 2026/12/20>かな|[2.0]|1 2026/12/28>f|2 2026/12/22>g|[1.1]|1 2026/12/29>h|end"
check "$head|[2.0]|1 2026/12/28>f|2 2026/12/22>g|end" --version 2.0
check "$head|[1.1]|1 2026/12/20>かな|[1.1]|1 2026/12/29>h|end" --version=1.1
check "$head|[1.1]|1 2026/12/20>かな|[2.0]|1 2026/12/28>f|2 2026/12/22>g|end" --from 1.1 --to 2.0
check "$head|[2.0]|1 2026/12/28>f|2 2026/12/22>g|[1.1]|1 2026/12/29>h|end" --from 2.0
check "$head|[1.0]|2 2026/12/14>b|1 2026/12/16>a|3 2026/12/16>c|end" --since 2026-12-14 --until 2026/12/16 --sort date
check "$head|[1.0]|1 2026/12/16>a|3 2026/12/16>c|2 2026/12/14>b|4 2026/12/10>d|end" --to 1.0 --sort date-desc
check "$head|[2.0]|1 2026/12/28>f|[1.1]|1 2026/12/29>h|end" --since 2026/12/23
check "$head|end" --since 2026-12-11 --until 2026-12-13
check "$head|[1.0]|4 2026/12/10>d|2 2026/12/14>b|1 2026/12/16>a|3 2026/12/16>c|[1.1]|1 2026/12/20>かな|[2.0]|2 2026/12/22>g|1 2026/12/28>f|[1.1]|1 2026/12/29>h|end" --sort date

# Encodings: the default bytes are code page 932 with CR LF; utf-8 is LF
# without a byte order mark.
"$tool" --dir "$app" --version 1.1 Log >"$work/cp932.txt"
printf '%s\r\n' "$head" '[1.1]' '1 2026/12/20>かな' '[1.1]' '1 2026/12/29>h' 'end' | cp932 | cmp - "$work/cp932.txt" ||
    fail "default encoding: not code page 932 with CR LF"
"$tool" --dir "$app" --version 1.1 --encoding UTF-8 --out "$work/utf8.txt" Log
printf '%s\n' "$head" '[1.1]' '1 2026/12/20>かな' '[1.1]' '1 2026/12/29>h' 'end' | cmp - "$work/utf8.txt" ||
    fail "utf-8: not UTF-8 with LF"

# Template sets: the shipped Markdown set over the settings, and a set that
# holds only some keys, which leaves the others as the settings have them.
cat >"$work/md.expected" <<'EOF'
# Log リリースノート

## 2.0（2026/12/28）

- 2026/12/28：f
- 2026/12/22：g


EOF
"$tool" --dir "$app" --version 2.0 --encoding utf-8 --templates "$sets/release-notes.ini" Log >"$work/md.txt"
cmp "$work/md.txt" "$work/md.expected" || fail "Markdown set: $(cat "$work/md.txt")"
printf '%s\r\n' '[output]' 'before=--%APPNAME%--' | cp932 >"$work/partial.ini"
check "--Log--|[2.0]|1 2026/12/28>f|2 2026/12/22>g|end" --version 2.0 --templates "$work/partial.ini"
"$tool" --dir "$app" --version 2.0 --templates "$sets/letter.ini" Log | iconv -f CP932 -t UTF-8 >"$work/letter.txt"
grep -q '^・f' "$work/letter.txt" && grep -q '^株式会社テスト' "$work/letter.txt" && grep -q '^山田' "$work/letter.txt" ||
    fail "letter set: $(cat "$work/letter.txt")"

# Bad values: a message saying what is wrong, status 2, nothing written.
bad() {
    local message=$1
    shift
    local status=0
    "$tool" --dir "$app" --out "$work/bad.txt" Log "$@" >"$work/bad.stdout" 2>"$work/bad.err" || status=$?
    [ "$status" -eq 2 ] || fail "$*: exit status $status, not 2"
    grep -qF -- "$message" "$work/bad.err" || fail "$*: message $(cat "$work/bad.err"), not $message"
    [ ! -e "$work/bad.txt" ] || fail "$*: an output file was made"
    [ ! -s "$work/bad.stdout" ] || fail "$*: something on standard output"
}
bad 'バージョン「3.0」は記録にありません' --version 3.0
bad 'バージョン「9」は記録にありません' --from 1.0 --to 9
bad '--since の日付「2026-02-30」が正しくありません' --since 2026-02-30
bad '--until の日付「12/16/2026」が正しくありません' --until 12/16/2026
bad '期間の始め 2026/12/17 が終わり 2026/12/16 より後です' --since 2026-12-17 --until 2026-12-16
bad '--encoding の「latin1」は使えません' --encoding latin1
bad '--sort の「name」は使えません' --sort name
bad '一つだけ指定できます' --version 1.0 --since 2026-12-01
bad '一つだけ指定できます' --from 1.0 --until 2026-12-01
bad 'nothing.ini がありません' --templates "$work/nothing.ini"
bad 'にはテンプレートがありません' --templates "$app/Log.mod"
bad 'bogus' --bogus
bad 'version' --version

# The help is one language: Japanese, with every option in it.
"$tool" --help >"$work/help.txt"
for o in --dir --out --version --from --to --since --until --sort --encoding --templates; do
    grep -q -- "$o" "$work/help.txt" || fail "--help does not name $o"
done
! grep -q '[A-Za-z]\{4,\} [a-z]\{3,\} [a-z]\{3,\}' "$work/help.txt" || fail "English words in --help: $(grep '[A-Za-z]\{4,\} [a-z]\{3,\} [a-z]\{3,\}' "$work/help.txt")"

# Reads only.
listing >"$work/listing.after"
cmp "$work/listing.before" "$work/listing.after" || fail "the folder changed"
cmp "$app/Log.mod" "$work/Log.mod" && cmp "$app/Quillbar.ini" "$work/Quillbar.ini" || fail "a file changed"
echo "quillbar-report options: all checks passed"
