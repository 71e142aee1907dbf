#!/usr/bin/env bash
# A new remote learned with the remote alone, from outside on an Xvfb server of its own, with an
# Irman emulated on a pseudo-terminal whose 26 keys are learned with the old remote's codes: on
# the Remote page (reached by Menu, Menu, Down to Settings, Select, Right, Right), Learn is
# chosen and every function is given the new remote's code (Select, then the key: the focus
# then goes on to the next function), each new code taking over its function's moves at once,
# in at most 80 presses from the page on. OK stores the 26 codes. The
# page opens again in Learn mode; a code that another function has already (Menu's, learned for
# Pg Dn) is not stored twice: a box names Menu and offers to move it, and OK there moves it.
# Usage: scripts/check-remote-learn-all.sh [JUKOVANT [IRMAN_EMULATOR [WORK_FOLDER]]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-remote-learn-all
source scripts/xvfb-window.sh
xvfb_setup "${1:-build/player/jukovant}" "${3:-}" 4 '"RemoteReceiverType"=dword:00000001\n'
# Function F's code on the old remote ("1c2132435465") and on the new one ("5caabbccddee").
old_code() { printf '%02x2132435465' $((16 + $1)); }
new_code() { printf '%02xaabbccddee' $((64 + $1)); }
irman_keys
emulator_start "${2:-build/tests/remote/irman-emulator}" '"InterKeyDelay"=dword:00000000\n'"$keys"
xvfb_rebuild
xvfb_start
# The keys go out on the program's clock, a second apart: each is a press of its own.
manual_clock
launch_app out
wait_log "Irman ready on $port" || fail "the receiver did not start on the window"
find_window

readonly UP=0 DOWN=1 RIGHT=3 SELECT=4 MENU=5 PGDN=11
# The code each function answers to now: the old remote's until the new one's is learned.
codes=()
for ((f = 0; f < 26; f++)); do codes[f]=$(old_code "$f"); done
handled() { grep -ac "OnSerialMsg  begin\|CConfigIrman::OnRemoteMsg begin" "$log" || true; }
more_handled() { [[ $(handled) -gt $1 ]]; }
presses=0
# key F [CODE]: sends function F's code (or CODE) and waits until the program has handled it.
key() {
    local before
    clock_step 1000
    before=$(handled)
    send "${2:-${codes[$1]}}"
    presses=$((presses + 1))
    expect "the program never handled the code of function $1" more_handled "$before"
    caught_up
}
keys_until() {
    local n
    for ((n = 0; n < $3; n++)); do
        [[ $(focus_name) =~ $2 ]] && return 0
        key "$1"
    done
    [[ $(focus_name) =~ $2 ]] || fail "$3 presses of function $1 never reached $2 ($(focus_name))"
}
# remote_page: the settings sheet from the remote, then its Remote page; its id in $sheet.
remote_page() {
    key $MENU
    key $MENU
    expect "Menu twice opened no menu" more_popups 0
    for _ in 1 2 3 4 5; do key $DOWN; done
    key $SELECT
    sheet=$(appears settings)
    keys_until $UP "^QTabBar" 20
    key $RIGHT
    key $RIGHT
    expect "the receiver did not start on the Remote page" readies "$1"
}
readies() { [[ $(grep -ac "Irman ready on" "$log") -ge $1 ]]; }
learned_codes() { grep -ac "^\"0[0-2][0-9]\"=hex:[0-9a-f]\{2\},aa,bb,cc,dd,ee" "$registry" || true; }

remote_page 2
shot remote-page
presses=0
keys_until $DOWN "^QRadioButton 'Learn'" 10
key $SELECT
keys_until $DOWN "^QPushButton 'Up'" 5
functions=(Up Down Left Right Select Menu Exit Delete "Vol Up" "Vol Dn" "Pg Up" "Pg Dn" Play Pause
    Stop Next Prev FFwd Rev "Alpha Up" "Alpha Dn" Random Shuffle Clear Load Save)
for ((f = 0; f < 26; f++)); do
    [[ $(focus_name) == "QPushButton '${functions[f]}'" ]] ||
        fail "to learn ${functions[f]}, the focus is on $(focus_name)"
    key $SELECT
    key "$f" "$(new_code "$f")"
    codes[f]=$(new_code "$f")
done
shot all-learned
echo "$name: the 26 functions learned in $presses presses on the Remote page"
((presses <= 80)) || fail "learning the 26 functions took $presses presses"
keys_until $DOWN "^QPushButton 'OK'" 10
key $SELECT
gone settings "$sheet"
find_window
[[ $(learned_codes) -eq 26 ]] || fail "OK stored $(learned_codes) of the 26 new codes"

# Open again: the page learns at once (the function buttons are stops). Pg Dn is given Menu's
# code: the box names Menu, and OK there moves the code.
remote_page 3
keys_until $DOWN "^QPushButton 'Pg Dn'" 30
key $SELECT
mark_log
key $MENU "$(new_code $MENU)"
box=$(appears "already learned" "$sheet")
shot already-learned
logged "Remote: the code read for Pg Dn is learned for Menu already" ||
    fail "no box said that Menu has the code"
key $SELECT
gone "already learned" "$box"
expect_log "Remote: the key moves from Menu to Pg Dn" "OK in the box did not move the code"
keys_until $DOWN "^QPushButton 'OK'" 40
key $SELECT
gone settings "$sheet"
find_window
printf -v moved '"%03d"=hex:%02x,aa,bb,cc,dd,ee' $PGDN $((64 + MENU))
grep -aqF "$moved" "$registry" || fail "Pg Dn did not store Menu's code"
printf -v cleared '"%03d"=hex:00,00,00,00,00,00' $MENU
grep -aqF "$cleared" "$registry" || fail "Menu kept its code: $(grep -a '^"005"=' "$registry")"
echo "$name: ok ($work)"
