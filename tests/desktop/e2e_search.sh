#!/usr/bin/env bash
# The search, end to end (run through with-xvfb):
#
#   e2e_search.sh PROGRAM [SHOTS_DIR]
#
# Three records: two stored (one of them with the words in full-width
# letters), one open and changed by typing. Ctrl+F and a word typed list the
# open record's change; Enter selects it in the memo, and typing replaces it.
# Escape, then Ctrl+F again with two words: Enter opens the stored record,
# saving the open one first, and selects the match in the right entry, which
# typing then replaces. The files at the end tell every step.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=e2e_search
source "$here/e2e-common.sh" "$@"

cp1() { iconv -f UTF-8 -t CP932; }
printf '[version]\r\ncount=2\r\nname0=1.0.0.0\r\ndate0=2026/11/01\r\nname1=1.1.0.0\r\ndate1=2026/12/01\r\n[debug]\r\ncount0=1\r\ncount1=2\r\ntext0-0=nothing here\r\ndate0-0=2026/11/01\r\ntext1-0=first\r\ndate1-0=2026/12/01\r\ntext1-1=the CSV garbling fix%%N%%second line\r\ndate1-1=2026/12/02\r\n' >Alpha.mod
printf '[version]\r\ncount=1\r\nname0=2.0.0.0\r\ndate0=2026/10/01\r\n[debug]\r\ncount0=1\r\ntext0-0=ＣＳＶ garbling in Beta\r\ndate0-0=2026/10/02\r\n' | cp1 >Beta.mod
cp -p Beta.mod "$scratch/Beta.mod"
record="新規アプリケーション.mod"

shot() { [ -z "$shots" ] || import -window root "$shots/$e2e_name-$1.png"; }

start
click "$open_x" "$button_y"
click "${memo[@]}"
xdotool key ctrl+a
xdotool type --delay 20 "draft zebra note"
# At once, while the change may not be saved yet.
xdotool key ctrl+f
sleep 0.5
xdotool type --delay 20 "zebra"
sleep 1
shot open-record
xdotool key Return
sleep 0.4
xdotool type --delay 20 "ZEBRA"

# Escape gives the keys back to the memo where they were.
xdotool key ctrl+f
sleep 0.5
xdotool type --delay 20 "nothing"
sleep 0.5
xdotool key Escape
sleep 0.4
xdotool type --delay 20 " kept"

xdotool key ctrl+f
sleep 0.5
xdotool type --delay 20 "garbling csv"
sleep 1
shot two-records
xdotool key Return
sleep 1
xdotool type --delay 20 "TSV"
sleep 0.4
shot opened
finish

[ -f "$record" ] || fail "the open record was not saved before the other was opened"
grep -q $'^text0-0=draft ZEBRA kept note\r$' "$record" ||
    fail "the open record's change, its replaced match or the keys after Escape are wrong: $(grep text0-0 "$record")"
grep -q $'^text1-1=the TSV garbling fix%N%second line\r$' Alpha.mod ||
    fail "the entry found was not opened with its match selected: $(grep text Alpha.mod)"
grep -q $'^text1-0=first\r$' Alpha.mod || fail "another entry of the record changed"
cmp Beta.mod "$scratch/Beta.mod" || fail "a record only searched was changed"
echo "e2e_search: passed"
