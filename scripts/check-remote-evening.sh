#!/usr/bin/env bash
# An evening with the remote alone, from outside on an Xvfb server of its own, with an Irman
# emulated on a pseudo-terminal whose 26 keys are learned: Settings opened from the remote
# (Menu, Menu again, Down to Settings, Select), Right to the Remote page, Down round every
# control of the page (past the receiver list, which stays on Irman, and past the Desc fields,
# which are no stops for the remote), Select on Learn and on
# the Play row, a new code learned for Play, OK; Random fills the playlist, the Load key opens
# the playlist loader and Select loads; a held Vol Dn (a code every 110 ms) turns the volume
# down in growing steps; Exit stores the evening. Only the emulator's codes reach the program;
# the focus is read through the test control, and each step leaves a screenshot.
# Usage: scripts/check-remote-evening.sh [JUKOVANT [IRMAN_EMULATOR [WORK_FOLDER]]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-remote-evening
source scripts/xvfb-window.sh
xvfb_setup "${1:-build/player/jukovant}" "${3:-}" 6 '"RemoteReceiverType"=dword:00000001\n'
# Function F's code: six bytes of its own ("1c2132435465"), in the registry as hex bytes
# ("1c,21,32,43,54,65").
code() { printf '%02x2132435465' $((16 + $1)); }
irman_keys
emulator_start "${2:-build/tests/remote/irman-emulator}" "$keys"
xvfb_rebuild
xvfb_start
# The key delay and the volume's steps are measured on the program's clock, which this check
# steps.
manual_clock
launch_app out
wait_log "Irman ready on $port" || fail "the receiver did not start on the window"
find_window

readonly UP=0 DOWN=1 RIGHT=3 SELECT=4 MENU=5 EXIT=6 VOLDN=9 RANDOM_KEY=21 LOAD=24
# Keys the program has taken (by the main window or by the Remote page); a key that opens a
# box ends its handling only when the box closes, so the starts are counted, and caught_up
# waits for what the key did.
handled() { grep -ac "OnSerialMsg  begin\|CConfigIrman::OnRemoteMsg begin" "$log" || true; }
more_handled() { [[ $(handled) -gt $1 ]]; }
# key F [CODE]: sends function F's code (or CODE) once the key before it is past the key
# delay, and waits until the program has handled it (key_read: until it has read it; the
# test control's next answer then comes after what the key did, as caught_up's does).
key_read() {
    local before
    clock_step 1000
    before=$(handled)
    send "${2:-$(code "$1")}"
    expect "the program never handled the code of function $1" more_handled "$before"
}
key() {
    key_read "$@"
    caught_up
}
# keys_until F PATTERN MAX: presses F until the focus is on a control matching PATTERN (none
# when it is there already); each control on the way is added to $walked, one a line.
walked=
keys_until() {
    local n focus
    focus=$(focus_name)
    for ((n = 0; n < $3; n++)); do
        [[ $focus =~ $2 ]] && return 0
        key_read "$1"
        focus=$(focus_name)
        walked+="$focus"$'\n'
    done
    [[ $focus =~ $2 ]] || fail "$3 presses of function $1 never reached $2 (the focus is on $focus)"
}

# Settings from the remote: Menu opens the command menu, Menu again the menu button's menu,
# Down to Settings, Select.
key $MENU
key $MENU
expect "Menu twice opened no menu" more_popups 0
for _ in 1 2 3 4 5; do key $DOWN; done
mark_log
key $SELECT
sheet=$(appears settings)
shot sheet
keys_until $UP "^QTabBar" 20
key $RIGHT
key $RIGHT
# The page holds the receiver while it is shown: it starts it again there.
readies() { [[ $(grep -ac "Irman ready on" "$log") -ge 2 ]]; }
expect "the receiver did not start on the Remote page" readies
shot remote-page

# Down passes the receiver list to the Learn radio; Select turns Learn on, which enables the
# function rows.
keys_until $DOWN "^QListWidget 'receiverTypes'" 3
keys_until $DOWN "^QRadioButton 'Learn'" 40
key $SELECT
shot learn-on
keys_until $DOWN "^QPushButton 'Play'" 80
key $SELECT
# The next code is Play's new code, not a move: once it is stored the focus goes on to the next
# function, Pause.
key 0 7f0102030405
[[ $(focus_name) == "QPushButton 'Pause'" ]] ||
    fail "after Play was learned the focus is on $(focus_name), not on Pause"
shot play-learned
key $UP
# Round the whole sheet back to the Play row: every control of the Remote page on the way but the
# Desc fields, and the functions one press apart, down each column. (A group of radio buttons
# is one stop, as for Tab: the Learn radio, and the first port radio while none is checked for
# the emulator's port; Left and Right move within a group.)
key $DOWN
walked="$(focus_name)"$'\n'
keys_until $DOWN "^QPushButton 'Play'" 200
expected=("QListWidget 'receiverTypes'" "QPushButton 'Initialize'" "QRadioButton 'Learn'"
    "QLineEdit 'keySuppress'" "QPushButton 'OK'" "QPushButton 'Cancel'")
expected+=("QRadioButton '1'")
functions=(Up Down Left Right Select Menu Exit Delete "Vol Up" "Vol Dn" "Pg Up" "Pg Dn" Play Pause
    Stop Next Prev FFwd Rev "Alpha Up" "Alpha Dn" Random Shuffle Clear Load Save)
for function in "${functions[@]}"; do expected+=("QPushButton '$function'"); done
printf '%s' "$walked" >"$work/walked.txt"
for control in "${expected[@]}"; do
    grep -qxF "$control" <<<"$walked" || fail "Down never reached $control on the Remote page"
done
grep -q "^QLineEdit 'desc " <<<"$walked" && fail "Down stopped on a Desc field: $(grep -m1 desc <<<"$walked")"
# Each function's Down is the next function's button (the walk began on Play).
for ((k = 0; k + 1 < ${#functions[@]}; k++)); do
    grep -A1 -xF "QPushButton '${functions[k]}'" <<<"QPushButton 'Play'"$'\n'"$walked" |
        grep -qxF "QPushButton '${functions[k + 1]}'" ||
        fail "Down from ${functions[k]} did not go to ${functions[k + 1]}"
done
keys_until $DOWN "^QPushButton 'OK'" 80
key $SELECT
gone settings "$sheet"
find_window
grep -aq '^"012"=hex:7f,01,02,03,04,05' "$registry" || fail "the learned Play code was not stored"
[[ "$(reg_dword RemoteReceiverType)" == 1 ]] || fail "walking past the receiver list changed it"

# Random fills the playlist; the Load key opens the loader, Select loads the playlist.
key $RANDOM_KEY
expect "Random queued nothing" test -s "$data/playlists/Last.m3u"
mark_log
key $LOAD
loader=$(appears 'playlist loader')
shot loader
key $SELECT
expect_log "LoadPlaylist end" "Select in the playlist loader loaded nothing"
gone 'playlist loader' "$loader"
find_window

# A held Vol Dn: its code every 110 ms for 1.3 s. The first press is a step of 5 %, the repeats
# a step every other code, of 10 % once held for a second: from 75 % to 40 %.
clock_step 1000
for n in $(seq 1 12); do
    before=$(handled)
    send "$(code $VOLDN)"
    expect "the program never handled Vol Dn $n" more_handled "$before"
    clock_step 110
done
shot volume-down
# Exit keeps the window open and stores the evening, the volume with it.
key $EXIT
# The store comes a moment after the key: the stored value is read afresh at each look.
volume_stored() { [[ "$(reg_dword Volume)" == "$1" ]]; }
expect "the volume after holding Vol Dn was never stored as 40" volume_stored 40
echo "$name: ok, the remote alone from the Remote page to the volume (screenshots in $work)"
