# Sourced by the end-to-end scripts after they set e2e_name, with their own
# arguments: PROGRAM [SHOTS_DIR]. Copies the program into a folder of its
# own, "work", and goes there; "scratch" is a folder for files kept outside
# it. Both go, and a program still running is killed, when the script ends.

program=$1
shots=${2:-}
work=$(mktemp -d)
scratch=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work" "$scratch"' EXIT
cp "$program" "$work/quillbar"
cd "$work"

fail() {
    echo "$e2e_name: $*" >&2
    [ -n "$shots" ] && import -window root "$shots/$e2e_name-failure.png" 2>/dev/null || true
    exit 1
}

width=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1] }')
# Bar buttons: the button group is 127 wide at the right end; "▼" at 14 and
# "×" at 94 inside it, 24 by 24 at y 4.
open_x=$((width - 127 + 14 + 12))
close_x=$((width - 127 + 94 + 12))
button_y=16
# The main window's controls lie below the bar and the 20-pixel menu bar.
main_top=$((32 + 20))
memo=(600 $((main_top + 50)))

# Starts the program with the given environment and waits for its bar.
start() {
    env "$@" "$work/quillbar" &
    pid=$!
    for _ in $(seq 1 100); do
        xdotool search --all --onlyvisible --name '^Quillbar$' >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 1
}

click() {
    xdotool mousemove "$1" "$2" click 1
    sleep 0.4
}

# Ends the program with "×" and waits for it to have ended well.
finish() {
    click "$close_x" "$button_y"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end on ×"
    wait "$pid" || fail "the program ended with an error"
    pid=""
}

# Waits, on a loaded machine too, until the active window is a dialog of the
# given width (Japanese titles are not matched by name under every locale),
# and leaves its id in WINDOW.
wait_for_dialog() {
    WIDTH=0
    for _ in $(seq 1 150); do
        eval "$(xdotool getactivewindow getwindowgeometry --shell 2>/dev/null)" || true
        [ "$WIDTH" = "$1" ] && break
        sleep 0.1
    done
    [ "$WIDTH" = "$1" ] || fail "$2 did not open"
    sleep 0.2
}

# With the main window down: the application menu, then "開く(&O)", then a
# double-click on the first record listed, which chooses it and closes the
# chooser with OK.
open_first_record() {
    click 40 $((32 + 10))
    xdotool key o
    wait_for_dialog 313 "the chooser"
    # The first item of the list at (16, 16) inside the window.
    xdotool mousemove --window "$WINDOW" 56 24 click --repeat 2 --delay 80 1
    sleep 0.8
}
