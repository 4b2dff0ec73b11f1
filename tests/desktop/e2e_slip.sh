#!/usr/bin/env bash
# A slip at the keyboard costs no entry, end to end (run through with-xvfb):
#
#   e2e_slip.sh PROGRAM [SHOTS_DIR]
#
# A record with a 14-line entry is opened. The version name dialog is
# opened, the focus moved to キャンセル and the dialog left with Escape; at
# its next showing Up and Enter add version 2.0.0.0, whatever the focus was
# left on. The same fixed keys then add another version, and the typing that
# follows must not reach the long entry. That entry is then overwritten by
# mistake and the save by itself writes the loss; Ctrl+Z brings it back. At
# the end the file holds the long entry whole and both versions.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=e2e_slip
source "$here/e2e-common.sh" "$@"

ver_menu=(293 $((main_top + 16 + 12)))
ver_box=(125 $((main_top + 16 + 10)))

lines=()
for n in $(seq 1 14); do lines+=("at Worker.run(Worker.java:$((100 + n)))"); done
long=$(printf '%s%%N%%' "${lines[@]}")
long=${long%\%N\%}
printf '[version]\r\ncount=1\r\nname0=1.0.0.0\r\ndate0=2026/12/01\r\n[debug]\r\ncount0=1\r\ntext0-0=%s\r\ndate0-0=2026/12/01\r\n' \
    "$long" >Diary.mod

add_version_with() {
    click "${ver_menu[@]}"
    xdotool key a
    wait_for_dialog 249 "the version name dialog"
    xdotool key --delay 80 "$@"
    sleep 0.6
}

start
click "$open_x" "$button_y"
open_first_record
click "${memo[@]}"
# Away to キャンセル, then Escape: nothing added.
add_version_with Tab Tab Tab Tab Tab Escape
# The next showing starts in the first field again, OK the default.
add_version_with Up Return
# The keys of the week's slip: second field up, third down, Enter.
add_version_with Tab Up Tab Down Return
# The typing that follows goes where the user clicks: the new version's entry.
click "${memo[@]}"
xdotool type --delay 20 "typed after the dialog"
sleep 0.5
[ -n "$shots" ] && import -window root "$shots/e2e-slip-versions.png"

# Back to the first version, whose entry is overwritten by mistake and
# saved by itself; Ctrl+Z brings it back.
click "${ver_box[@]}"
xdotool key Home Return
sleep 0.4
click "${memo[@]}"
xdotool key ctrl+a
xdotool type --delay 20 "oops"
sleep 3
grep -q $'^text0-0=oops\r$' Diary.mod || fail "the mistake was not saved by itself: $(cat -A Diary.mod)"
xdotool key --delay 80 ctrl+z ctrl+z ctrl+z ctrl+z ctrl+z ctrl+z
sleep 0.4
[ -n "$shots" ] && import -window root "$shots/e2e-slip-undone.png"
finish

grep -q $'^count=3\r$' Diary.mod || fail "not three versions: $(cat -A Diary.mod)"
grep -q $'^name1=2.0.0.0\r$' Diary.mod || fail "Up and Enter did not add 2.0.0.0: $(cat -A Diary.mod)"
grep -q $'^name2=2.1.0.0\r$' Diary.mod || fail "the fixed keys did not add 2.1.0.0: $(cat -A Diary.mod)"
grep -qF $'text0-0='"$long"$'\r' Diary.mod || fail "the long entry did not come back whole: $(cat -A Diary.mod)"
LC_ALL=C grep -q $'^text2-0=.*typed after the dialog\r$' Diary.mod || fail "the typing did not reach the new version's entry: $(cat -A Diary.mod)"
echo "e2e_slip: passed"
