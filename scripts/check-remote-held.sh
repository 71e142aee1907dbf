#!/usr/bin/env bash
# A held button of the remote, from the sofa: a library of 1,000 songs on a 1920x1080 screen,
# the window maximized (the TV size), a stand-in lircd as the only input. The lists fill the
# height they have down to the status line (no empty band under their last row); Right takes
# the focus to the songs, then Down held for 20 of lircd's lines (repeat counts 00 to 13, one
# every 110 ms on the program's clock) moves the selection many rows, not one; held on, it
# reaches the last song within 10 s; Up held brings it back up; a held Play plays once.
# Usage: scripts/check-remote-held.sh [JUKOVANT [LIRCD_EMULATOR [WORK_FOLDER]]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-remote-held
source scripts/xvfb-window.sh
export JV_SCREEN=1920x1080x24
xvfb_setup "${1:-build/player/jukovant}" "${3:-}" 0 '"RemoteReceiverType"=dword:00000005\n'
# An album of 1,000 songs: one tone, each copy with an ID3v2.3 tag of its own.
sine_song 1 "$work/tone.mp3"
"$python" - "$work/tone.mp3" "$work/music/Sofa/Evening" <<'PYTHON'
import os
import struct
import sys


def frame(name, text):
    body = b"\0" + text.encode("latin-1")
    return name.encode() + struct.pack(">I", len(body)) + b"\0\0" + body


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


audio = open(sys.argv[1], "rb").read()
os.makedirs(sys.argv[2], exist_ok=True)
for n in range(1, 1001):
    frames = b"".join([frame("TIT2", "Song %04d" % n), frame("TPE1", "Sofa Band"),
                       frame("TALB", "Evening"), frame("TCON", "Lounge"),
                       frame("TRCK", str(n))])
    tag = b"ID3\3\0\0" + syncsafe(len(frames)) + frames
    with open(os.path.join(sys.argv[2], "%04d.mp3" % n), "wb") as out:
        out.write(tag + audio)
PYTHON
emulator=$(realpath "${2:-build/tests/remote/lircd-emulator}")
socket="$work/lircd.socket"
# A learned LIRC key: the button's and the remote's names, padded with zeros to 48 bytes.
lirc_code() {
    local text="$1 jukebox" hex='' i
    for ((i = 0; i < 48; i++)); do
        if ((i < ${#text})); then printf -v byte '%02x' "'${text:i:1}"; else byte=00; fi
        hex+="${hex:+,}$byte"
    done
    echo "$hex"
}
readonly UP=0 DOWN=1 RIGHT=3 PLAY=12
keys=
for entry in "$UP KEY_UP" "$DOWN KEY_DOWN" "$RIGHT KEY_RIGHT" "$PLAY KEY_PLAY"; do
    read -r function button <<<"$entry"
    printf -v line '"%03d"=hex:%s' "$function" "$(lirc_code "$button")"
    keys+="$line\n"
done
printf '\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant\\Lirc]\n"Port"="%s"\n"InterKeyDelay"=dword:000001f4\n%b' \
    "$socket" "$keys" >>"$registry"

mkfifo "$work/lircd.in" "$work/lircd.out"
"$emulator" "$socket" <"$work/lircd.in" >"$work/lircd.out" 2>"$work/lircd.err" &
extra_pids+=" $!"
exec {lircd_in}>"$work/lircd.in" {lircd_out}<"$work/lircd.out"
read -r -t "$wait_seconds" ready <&"$lircd_out" || fail "the stand-in lircd did not start"
[[ $ready == ready ]] || fail "the stand-in lircd said '$ready'"

xvfb_rebuild
xvfb_start
# The held key's pace is measured on the program's clock, which this check steps.
manual_clock
launch_app out
wait_log "Lirc connected to $socket" || fail "the LIRC receiver did not connect"
find_window

# Maximized by the window's own button: the TV size.
click_at "$window" $(($(place exit 1) - 2 - $(place exit 3) / 2)) $(($(place exit 2) + 8))
laid_out_at() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || return 1
    [[ $WIDTH == "$1" && $HEIGHT == "$2" ]] && laid_out
}
expect "the maximize button did not fill the screen" laid_out_at 1920 1080
shot maximized
# The lists take all the room the layout has for them, down to the status line (its log names
# that room), and their rows share out the height: what is left under the last row is less
# than a pixel a row.
[[ $(places) =~ \ listroom=([0-9]+) ]] || fail "the layout named no room for the lists"
room=${BASH_REMATCH[1]}
for list in genres artists albums songs; do
    (($(place $list 4) == room)) ||
        fail "the $list take $(place $list 4) of their $room px: a band stays empty under them"
done
rows=$((room / $(row_height)))
((room % $(row_height) < rows)) ||
    fail "rows of $(row_height) px leave $((room % $(row_height))) px under the last of $rows"

# The remote's keys: each line is sent once the one before it has been handled.
sent=0
handled() { grep -ac "OnSerialMsg  begin" "$log" || true; }
more_handled() { [[ $(handled) -gt $1 ]]; }
send_line() {
    printf '%s jukebox %x\n' "$1" "$2" >&"$lircd_in"
    read -r -t "$wait_seconds" answer <&"$lircd_out" || fail "the stand-in lircd sent nothing"
    [[ $answer == "sent $((++sent))" ]] || fail "the stand-in lircd said '$answer'"
}
button() {
    local before
    before=$(handled)
    send_line "$@"
    expect "the program never handled $1 ($2)" more_handled "$before"
}
# hold BUTTON LINES: the button held for that many of lircd's lines, 110 ms apart.
hold() {
    local repeat
    for ((repeat = 0; repeat < $2; repeat++)); do
        clock_step 110
        button "$1" "$repeat"
    done
}
# The focused list's selected row (1) or row count (2), as the test control tells them.
list_state() { answer list list; }
selected() { [[ $(list_state) =~ \ row=([0-9-]+)\ of\ ([0-9]+) ]] && echo "${BASH_REMATCH[$1]}"; }

clock_step 1000
for _ in 1 2 3; do
    clock_step 1000
    button KEY_RIGHT 0
done
caught_up
[[ $(list_state) == songs\ * ]] || fail "Right three times did not reach the songs: $(list_state)"
songs=$(selected 2)
((songs >= 1000)) || fail "the songs list holds $songs songs, not the library's 1,000"
start=$(selected 1)

# Down held for 2.2 s: lircd's press and 19 repeats.
clock_step 1000
hold KEY_DOWN 20
caught_up
after=$(selected 1)
shot held-down
((after - start >= 15)) ||
    fail "Down held for 20 lines moved the selection from row $start to $after"
echo "$name: Down held for 2.2 s moved $((after - start)) rows"

# Held on, it crosses the 1,000 songs in under 10 s (90 lines in all).
hold_on() {
    local repeat
    for ((repeat = 20; repeat < 91; repeat++)); do
        clock_step 110
        button KEY_DOWN "$repeat"
    done
}
hold_on
caught_up
last=$(selected 1)
shot held-to-the-end
((last == songs - 1)) || fail "Down held for 10 s reached row $last of $songs"
grep -aq "OnMenuPlay begin" "$log" && fail "moving down played a song"

# Up held brings the selection back up; a held Play plays once, however short the key suppress
# (half a second here).
clock_step 1000
hold KEY_UP 20
caught_up
back=$(selected 1)
((last - back >= 15)) || fail "Up held for 20 lines moved the selection from row $last to $back"
# (Play's repeats are dropped as they come in: a Down pressed after them is read after them.)
clock_step 1000
for ((repeat = 0; repeat < 10; repeat++)); do
    clock_step 110
    send_line KEY_PLAY "$repeat"
done
clock_step 1000
button KEY_DOWN 0
[[ $(grep -ac "OnMenuPlay begin" "$log") -eq 1 ]] ||
    fail "a held Play ran $(grep -ac "OnMenuPlay begin" "$log") times"
echo "$name: ok ($work)"
