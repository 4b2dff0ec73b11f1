#!/usr/bin/env bash
# End to end, as a user works: the built program runs from a folder of its
# own under a window manager and is driven by mouse and keyboard.
#
#   e2e_diary.sh PROGRAM [SHOTS_DIR]
#
# First run: "▼", add an entry from the entry menu, type two lines, add a
# version, "×". The record file must then hold exactly that record. Second
# run, under an English locale: open the record with the chooser and end; the
# record must come back unchanged (a lost text or date would be saved over
# it), this run's own fresh record must not have gone over it, and, untouched,
# it must leave no file of its own.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=e2e
source "$here/e2e-common.sh" "$@"
# Outside the program's folder, so the chooser lists only the record.
expected=$scratch/expected

ver_menu=(293 $((main_top + 16 + 12)))
deb_menu=(293 $((main_top + 64 + 12)))

start
click "$open_x" "$button_y"
click "${deb_menu[@]}"
xdotool key a
sleep 0.4
click "${memo[@]}"
xdotool key ctrl+a
xdotool type --delay 20 "first line"
xdotool key Return
xdotool type --delay 20 "second line"
sleep 0.3
click "${ver_menu[@]}"
xdotool key a
sleep 0.8
xdotool key Return
sleep 0.5
[ -n "$shots" ] && import -window root "$shots/e2e-first-run.png"
finish

today=$(date +%Y/%m/%d)
record="新規アプリケーション.mod"
[ -f "$record" ] || fail "no record file after the first run"
default=$(printf 'デバッグの内容を書いてください。' | iconv -f UTF-8 -t CP932)
{
    printf '[version]\r\ncount=2\r\nname0=1.0.0.0\r\ndate0=%s\r\nname1=1.0.0.0\r\ndate1=%s\r\n' "$today" "$today"
    printf '[debug]\r\ncount0=2\r\ncount1=1\r\n'
    printf 'text0-0=%s\r\ndate0-0=%s\r\n' "$default" "$today"
    printf 'text0-1=first line%%N%%second line\r\ndate0-1=%s\r\n' "$today"
    printf 'text1-0=%s\r\ndate1-0=%s\r\n' "$default" "$today"
} >"$expected"
# The save by itself may come between the steps, and a key a later save adds
# goes to the end of its section: each key in its section, in any order.
keyed() { awk '/^\[/ { section = $0; next } { print section " " $0 }' "$1" | LC_ALL=C sort; }
cmp <(keyed "$record") <(keyed "$expected") || fail "the record file differs from what was typed"
cp "$record" "$scratch/first-run.mod"

start LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8
click "$open_x" "$button_y"
open_first_record
# Show the typed entry: the entry selector's second item.
click 125 $((main_top + 61 + 10))
xdotool key Down Return
sleep 0.5
[ -n "$shots" ] && import -window root "$shots/e2e-second-run.png"
finish

cmp "$record" "$scratch/first-run.mod" || fail "the record did not come back whole"
records=$(ls -A | grep '\.mod$' || true)
[ "$records" = "$record" ] || fail "the second run left record files beside the first:" $records
echo "e2e: passed"
