#!/usr/bin/env bash
# One program per folder, end to end (run through with-xvfb):
#
#   e2e_single.sh PROGRAM [SHOTS_DIR]
#
# A second start in the folder makes no bar, ends with status 0 and drops the
# running copy's main window down. A start in another folder is a program of
# its own. A copy killed with SIGKILL leaves its lock behind; the next start
# takes it over and is the one a later start reaches. A lock that another
# machine holds stops a start with a box.
set -euo pipefail

program=$1
shots=${2:-}
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
mkdir "$work/a" "$work/b"
cp "$program" "$work/a/quillbar"
cp "$program" "$work/b/quillbar"

fail() {
    echo "e2e_single: $*" >&2
    [ -n "$shots" ] && import -window root "$shots/e2e-single-failure.png" 2>/dev/null || true
    exit 1
}

wait_for() {
    local what=$1 i
    shift
    for i in $(seq 1 200); do
        "$@" && return 0
        sleep 0.05
    done
    fail "timed out waiting for $what"
}

clients() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' || true; }
window_pid() { xprop -id "$1" _NET_WM_PID 2>/dev/null | grep -o '[0-9]*$' || true; }
is_dock() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DOCK; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# The bars on the screen, whoever made them.
bar_count() {
    local n=0 w
    for w in $(clients); do
        is_dock "$w" && n=$((n + 1))
    done
    echo "$n"
}
# True when a window of process $1 passes the test "$2 WINDOW".
owns() {
    local pid=$1 w
    shift
    for w in $(clients); do
        [ "$(window_pid "$w")" = "$pid" ] && "$@" "$w" && return 0
    done
    return 1
}
shown_main() { ! is_dock "$1" && viewable "$1"; }
print_main() { ! is_dock "$1" && echo "$1"; }
main_window() { owns "$1" print_main; }
has_bar() { owns "$1" is_dock; }
main_shown() { owns "$1" shown_main; }
running() { kill -0 "$1" 2>/dev/null; }

# Starts the program in folder $1; its process id goes to $started.
start() {
    "$work/$1/quillbar" >>"$work/log" 2>&1 &
    started=$!
    pids+=("$started")
}

# A start that must find the running copy: it ends, with status 0, by itself.
second_start() {
    start "$1"
    local second=$started
    wait_for "the second copy to end" bash -c "! kill -0 $second 2>/dev/null"
    local status=0
    wait "$second" || status=$?
    [ "$status" -eq 0 ] || fail "the second copy ended with status $status"
}

start a
first=$started
wait_for "the first bar" has_bar "$first"
main_shown "$first" && fail "the main window is shown at start"

second_start a
wait_for "the first copy's main window" main_shown "$first"
running "$first" || fail "the first copy ended"
[ "$(bar_count)" -eq 1 ] || fail "$(bar_count) bars after a second start in the same folder"
[ -n "$shots" ] && import -window root "$shots/e2e-single-second-start.png"

# Covered by another program's window, it comes back to the front.
xmessage -geometry 900x300+20+40 cover >/dev/null 2>&1 &
cover_pid=$!
pids+=("$cover_pid")
named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
wait_for "the covering window" bash -c "xdotool search --onlyvisible --name '^xmessage$' >/dev/null"
cover=$(printf '0x%x' "$(named xmessage)")
stacked_above() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | tr '\n' ' ')
    [[ "$order" == *"$2 "*"$1 "* ]]
}
wait_for "the cover to be on top" stacked_above "$cover" "$(main_window "$first")"
second_start a
wait_for "the main window above the cover" stacked_above "$(main_window "$first")" "$cover"
kill "$cover_pid"

# Another folder: a program of its own, with a bar of its own.
start b
other=$started
wait_for "the other folder's bar" has_bar "$other"
[ "$(bar_count)" -eq 2 ] || fail "$(bar_count) bars with a copy in another folder"
kill -TERM "$other"
wait "$other" || fail "the other folder's copy did not end the normal way"

# A copy killed outright leaves its lock; the next start takes it over.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
[ -f "$work/a/.quillbar.lock" ] || fail "the killed copy left no lock to take over"
start a
next=$started
wait_for "the bar of the start after the kill" has_bar "$next"
sleep 0.5
running "$next" || fail "the start after the kill ended: $(cat "$work/log")"
main_shown "$next" && fail "the main window is shown at start"
second_start a
wait_for "the new copy's main window" main_shown "$next"
[ "$(bar_count)" -eq 1 ] || fail "$(bar_count) bars after the kill and two starts"
[ -n "$shots" ] && import -window root "$shots/e2e-single-after-kill.png"

kill -TERM "$next"
wait "$next" || fail "the copy did not end the normal way"
[ -f "$work/a/.quillbar.lock" ] && fail "the lock outlived the normal end"

# A lock held from another machine, whose copy cannot be reached: a box says
# so, and this start ends without touching the lock.
printf '4242\nquillbar\nelsewhere\n0123\n4567\n' >"$work/b/.quillbar.lock"
cp "$work/b/.quillbar.lock" "$work/foreign.lock"
start b
blocked=$started
wait_for "the box of a start that cannot reach the running copy" owns "$blocked" viewable
has_bar "$blocked" && fail "a bar was made beside a running copy"
[ -n "$shots" ] && import -window root "$shots/e2e-single-unreachable.png"
xdotool key Return
wait_for "the blocked start to end" bash -c "! kill -0 $blocked 2>/dev/null"
status=0
wait "$blocked" || status=$?
[ "$status" -eq 1 ] || fail "the blocked start ended with status $status"
cmp -s "$work/b/.quillbar.lock" "$work/foreign.lock" || fail "the other machine's lock was touched"
echo "e2e_single: passed"
