#!/usr/bin/env bash
# Saved as you type, end to end (run through with-xvfb):
#
#   e2e_autosave.sh PROGRAM [SHOTS_DIR]
#
# A start that only shows the main window and is killed leaves no file. A
# start in which a line is typed into the memo and that is killed with
# SIGKILL three seconds later, no save asked for, leaves the line in the
# record file.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=e2e_autosave
source "$here/e2e-common.sh" "$@"

start_and_open() {
    start
    xdotool mousemove "$open_x" "$button_y" click 1
    sleep 0.5
}

kill_now() {
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
}

record="新規アプリケーション.mod"

start_and_open
xdotool mousemove "${memo[@]}" click 1
sleep 3
kill_now
[ -e "$record" ] && fail "a fresh record nobody changed was written"

start_and_open
xdotool mousemove "${memo[@]}" click 1
xdotool key ctrl+a
xdotool type --delay 20 "typed before the kill"
sleep 3
[ -n "$shots" ] && import -window root "$shots/e2e-autosave-typed.png"
kill_now
[ -f "$record" ] || fail "no record file three seconds after typing"
grep -q $'^text0-0=typed before the kill\r$' "$record" || fail "the typed text is not in the record file: $(cat -A "$record")"
echo "e2e_autosave: passed"
