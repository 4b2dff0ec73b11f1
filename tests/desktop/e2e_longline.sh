#!/usr/bin/env bash
# A record whose entry is one long line, end to end (run through with-xvfb):
#
#   e2e_longline.sh PROGRAM [SHOTS_DIR]
#
# The record, whose only entry is a line of 4 MB without a blank followed by
# a short line, is opened with the chooser. A character typed at the very
# end of the memo and "×" must leave the file as it was plus that character:
# the line is shown in pieces, and none of their breaks may reach the file.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=e2e_longline
source "$here/e2e-common.sh" "$@"
expected=$scratch/expected

record="Long.mod"
# Kana, two bytes each in code page 932, and ASCII.
line=$(printf 'ログ0123456789abcdef%.0s' $(seq 1 10) | iconv -f UTF-8 -t CP932)
write_record() {
    printf '[version]\r\ncount=1\r\nname0=1.0.0.0\r\ndate0=2026/12/16\r\n'
    printf '[debug]\r\ncount0=1\r\ntext0-0='
    for _ in $(seq 1 20000); do printf '%s' "$line"; done
    printf '%%N%%short line%s\r\ndate0-0=2026/12/16\r\n' "$1"
}
write_record "" >"$record"
write_record "z" >"$expected"

start
click "$open_x" "$button_y"
open_first_record
click "${memo[@]}"
xdotool key ctrl+End
xdotool type --delay 20 "z"
sleep 0.5
[ -n "$shots" ] && import -window root "$shots/e2e-longline.png"
finish

cmp "$record" "$expected" || fail "the record file is not the long line and the typed character"
echo "e2e_longline: passed"
