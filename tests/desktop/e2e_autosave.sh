#!/usr/bin/env bash
# Saved as you type, end to end (run through with-xvfb):
#
#   e2e_autosave.sh PROGRAM [SHOTS_DIR]
#
# A start that only shows the main window and is killed leaves no file. A
# start in which a line is typed into the memo and that is killed with
# SIGKILL three seconds later, no save asked for, leaves the line in the
# record file. Typing without a pause for eight seconds, then a SIGKILL,
# loses at most the last two and a half.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=e2e_autosave
source "$here/e2e-common.sh" "$@"

# The main window is as wide as the screen: it must be up, and active, before
# the memo is clicked, or the click and the keys after it go elsewhere.
start_and_open() {
    start
    xdotool mousemove "$open_x" "$button_y" click 1
    wait_for_dialog "$width" "the main window"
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

# Typing steadily for eight seconds, never pausing long enough for a save
# after the last change, then a SIGKILL: the file holds all but at most the
# last 2.5 seconds of it. Numbered words, each with the moment it was typed.
rm -f ./*.mod
start_and_open
xdotool mousemove "${memo[@]}" click 1
xdotool key ctrl+a
declare -a typed_at
begin=$(date +%s%N)
n=0
while [ $(( $(date +%s%N) - begin )) -lt 8000000000 ]; do
    n=$((n + 1))
    typed_at[$n]=$(date +%s%N)
    xdotool type --delay 15 "$(printf 'w%04d ' "$n")"
done
killed_at=$(date +%s%N)
kill_now
# The save may have caught a word half typed ("w00"): only a word with all
# four digits counts as in the file.
saved=$({ grep -a '^text0-0=' "$record" 2>/dev/null || true; } | { grep -o 'w[0-9]\{4\}' || true; } | tail -1 | tr -d w)
saved=$((10#${saved:-0}))
# The first word the file lacks was typed this long before the kill.
lost_ms=0
if [ "$saved" -lt "$n" ]; then
    lost_ms=$(( (killed_at - typed_at[saved + 1]) / 1000000 ))
fi
echo "e2e_autosave: $n words typed in 8 s, $saved in the file; the last ${lost_ms} ms lost"
[ "$lost_ms" -le 2500 ] || fail "the last ${lost_ms} ms of steady typing were lost (words $((saved + 1))..$n)"
echo "e2e_autosave: passed"
