#!/usr/bin/env bash
# The dialogs under openbox, by mouse and keyboard (run through with-xvfb):
#
#   e2e_dialogs.sh PROGRAM [SHOTS_DIR]
#
# The information dialog minimised by the button openbox draws on its frame
# comes straight back; once it is closed by Escape, the keys reach the main
# window: Ctrl+E adds an entry, what is typed replaces its text, Ctrl+S
# saves it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=e2e_dialogs
source "$here/e2e-common.sh" "$@"

record="新規アプリケーション.mod"

start
click "$open_x" "$button_y"
click "${memo[@]}"
xdotool key alt+a i
wait_for_dialog 450 "the information dialog"
dialog=$WINDOW
# Openbox's minimise button, right of the caption, left of maximise and close.
read -r x y width < <(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } /Width/ { w = $2 } END { print x, y, w }')
read -r _ right top _ < <(xprop -id "$dialog" _NET_FRAME_EXTENTS | tr -d ',' | awk '{ print $3, $4, $5, $6 }')
xdotool mousemove $((x + width + right - 42)) $((y - top / 2)) click 1
back=""
for _ in $(seq 1 50); do
    sleep 0.1
    xprop -id "$dialog" WM_STATE | grep -q "window state: Normal" &&
        xwininfo -id "$dialog" | grep -q IsViewable && back=yes && break
done
[ -n "$shots" ] && import -window root "$shots/e2e-dialogs-minimised.png"
[ -n "$back" ] || fail "the information dialog stayed minimised: $(xprop -id "$dialog" WM_STATE | tr '\n' ' ')"

xdotool key Escape
sleep 0.5
xdotool key ctrl+e
xdotool type --delay 20 "after the dialog"
xdotool key ctrl+s
sleep 0.5
[ -n "$shots" ] && import -window root "$shots/e2e-dialogs-typed.png"
grep -q $'^text0-1=after the dialog\r$' "$record" || fail "the keys after the dialog went nowhere: $(cat -A "$record" 2>/dev/null)"
finish
echo "e2e_dialogs: passed"
