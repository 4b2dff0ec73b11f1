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

program=$1
shots=${2:-}
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp "$program" "$work/quillbar"
cd "$work"

fail() {
    echo "e2e_autosave: $*" >&2
    [ -n "$shots" ] && import -window root "$shots/e2e-autosave-failure.png" 2>/dev/null || true
    exit 1
}

width=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1] }')
# "▼" of the bar: the button group is 127 wide at the right end, the button
# at 14 inside it, 24 by 24 at y 4. The memo lies below the bar and the
# 20-pixel menu bar.
open_x=$((width - 127 + 14 + 12))
memo=(600 $((32 + 20 + 50)))

start() {
    "$work/quillbar" &
    pid=$!
    for _ in $(seq 1 100); do
        xdotool search --all --onlyvisible --name '^Quillbar$' >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 1
    xdotool mousemove "$open_x" 16 click 1
    sleep 0.5
}

kill_now() {
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
}

record="新規アプリケーション.mod"

start
xdotool mousemove "${memo[@]}" click 1
sleep 3
kill_now
[ -e "$record" ] && fail "a fresh record nobody changed was written"

start
xdotool mousemove "${memo[@]}" click 1
xdotool key ctrl+a
xdotool type --delay 20 "typed before the kill"
sleep 3
[ -n "$shots" ] && import -window root "$shots/e2e-autosave-typed.png"
kill_now
[ -f "$record" ] || fail "no record file three seconds after typing"
grep -q $'^text0-0=typed before the kill\r$' "$record" || fail "the typed text is not in the record file: $(cat -A "$record")"
echo "e2e_autosave: passed"
