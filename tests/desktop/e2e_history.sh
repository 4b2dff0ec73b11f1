#!/usr/bin/env bash
# The history, end to end (run through with-xvfb):
#
#   e2e_history.sh PROGRAM [SHOTS_DIR]
#
# An entry typed and saved by itself; then the slip: the whole text selected
# and deleted, saved by itself two seconds later. "履歴(&H)..." lists the
# state before the slip first; Enter opens it as a record of its own, saving
# the open one first, and what is typed then goes into that record. The files
# at the end tell every step.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=e2e_history
source "$here/e2e-common.sh" "$@"

record="新規アプリケーション.mod"

shot() { [ -z "$shots" ] || import -window root "$shots/$e2e_name-$1.png"; }

# Waits, on a loaded machine too, until the record file holds a line.
wait_for_line() {
    for _ in $(seq 1 150); do
        grep -q "$1" "$record" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "$2: $(grep -a text0-0 "$record" 2>/dev/null || echo no file)"
}

start
click "$open_x" "$button_y"
click "${memo[@]}"
xdotool key ctrl+a
xdotool type --delay 20 "fourteen lines of work"
wait_for_line $'^text0-0=fourteen lines of work\r$' "the entry was not saved by itself"
xdotool key ctrl+a Delete
wait_for_line $'^text0-0=\r$' "the slip was not saved by itself"

click 40 $((32 + 10))
shot menu
xdotool key h
wait_for_dialog 640 "the history"
shot dialog
xdotool key Return
sleep 1
click "${memo[@]}"
xdotool key ctrl+End
xdotool type --delay 20 " (back)"
sleep 0.4
shot opened
finish

copies=$(ls -A | grep -F '新規アプリケーション (' | grep '\.mod$' || true)
[ "$(printf '%s\n' "$copies" | grep -c .)" = 1 ] || fail "not one record brought back: $(ls -A)"
grep -Eq '^新規アプリケーション \([0-9]{8}-[0-9]{6}\)\.mod$' <<<"$copies" || fail "the record brought back is named $copies"
grep -q $'^text0-0=fourteen lines of work (back)\r$' "$copies" ||
    fail "the record brought back does not hold the state before the slip and the typing after: $(grep -a text0-0 "$copies")"
grep -q $'^text0-0=\r$' "$record" || fail "the open record was changed: $(grep -a text0-0 "$record")"
ls .quillbar-history/"$record"/*Z.mod >/dev/null 2>&1 || fail "no snapshot in the history folder"
echo "e2e_history: passed"
