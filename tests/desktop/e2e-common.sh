# Sourced by the end-to-end scripts, which set e2e_name, work (the program's
# own folder, holding the copy "quillbar") and shots (a folder for
# screenshots, or empty) first.

pid=""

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
