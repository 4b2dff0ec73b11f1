#!/usr/bin/env bash
# An edit across the pieces of a long line, end to end (run through
# with-xvfb):
#
#   e2e_longpiece.sh PROGRAM [SHOTS_DIR]
#
# The entry "first", a line break and 20,000 x is opened with the chooser.
# Ctrl+Home, Down, Shift+Ctrl+End and "hello" select from the start of the
# long line, across its pieces, to the end and type over it. The save by
# itself, with the program then killed, must leave what a plain editor
# holds after the same keys: "first", the line break and "hello".
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=e2e_longpiece
source "$here/e2e-common.sh" "$@"
expected=$scratch/expected

record="Piece.mod"
write_record() {
    printf '[version]\r\ncount=1\r\nname0=1.0.0.0\r\ndate0=2026/12/16\r\n'
    printf '[debug]\r\ncount0=1\r\ntext0-0=first%%N%%%s\r\ndate0-0=2026/12/16\r\n' "$1"
}
write_record "$(printf 'x%.0s' $(seq 1 20000))" >"$record"
write_record "hello" >"$expected"

start
click "$open_x" "$button_y"
open_first_record
click "${memo[@]}"
xdotool key ctrl+Home Down shift+ctrl+End
xdotool type --delay 20 "hello"
# Longer than the save by itself takes after the last change.
sleep 3
[ -n "$shots" ] && import -window root "$shots/e2e-longpiece.png"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=""

cmp "$record" "$expected" || fail "the record file is not \"first\", a line break and \"hello\": $(head -c 300 "$record" | cat -A)"
echo "e2e_longpiece: passed"
