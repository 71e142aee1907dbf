#!/usr/bin/env bash
# Learns the Play key of an emulated Irman on a pseudo-terminal through the Remote page of the
# settings sheet, on an Xvfb server of its own: Irman picked, Initialize, Learn, the Play row
# pressed, the emulator's code read, OK; the registry then holds the code, its description and
# the key delay, and the same code sent again plays.
# Usage: scripts/check-remote-learn-xvfb.sh [JUKOVANT [IRMAN_EMULATOR [WORK_FOLDER]]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-remote-learn-xvfb
source scripts/xvfb-window.sh
xvfb_setup "${1:-build/player/jukovant}" "${3:-}" 4 '"Logging"=dword:00000001\n'
# The port is seeded: the page's radios name COM ports only, and the emulator is a pty.
emulator_start "${2:-build/tests/remote/irman-emulator}"
xvfb_rebuild
xvfb_start
# The key delay is measured on the program's clock, which this check steps.
manual_clock
start_app out
open_settings
sheet_click 186 23
shot remote-page
# Irman in the type list, Initialize: the page opens the pty and the emulator answers "OK".
sheet_click 47 91
sheet_click 65 174
wait_log "Irman ready on $port" || fail "Initialize did not open the emulated Irman"
shot remote-initialized
# The port group shows under Initialize now. Learn, the Play row, then the code from the
# emulator; a key delay of 500 ms.
play=112233445566
sheet_click 33 294
sheet_click 339 426
mark_log
send "$play"
expect_log "CConfigIrman::OnRemoteMsg end" "the page never read the code"
caught_up
shot remote-learned
sheet_click 178 320
press "$sheet" ctrl+a
type_in "$sheet" 500
press "$sheet" Return
gone settings "$sheet"
grep -aq '^"012"=hex:11,22,33,44,55,66' "$registry" || fail "no learned Play code in the registry"
grep -aq '^"012_desc"="Play"' "$registry" || fail "no description of the Play code"
grep -aq '^"InterKeyDelay"=dword:000001f4' "$registry" || fail "no key delay of 500 ms"

# A song queued with a double-click and stopped with Alt+S; the learned code then plays it.
queue_first_song mp3
press "$window" alt+s
wait_log "OnMenuStop" || fail "Alt+S did not stop"
clock_step 1000  # past the key delay since the code was learned
mark_log
send "$play"
expect_log "OnStatusChangeWmp:Playing:" "the learned Play code did not play"
shot playing
echo "$name: ok ($work)"
