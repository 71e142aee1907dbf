#!/usr/bin/env bash
# Drives jukovant from an emulated Irman remote on a pseudo-terminal, on its own Xvfb server:
# the receiver starts on the main window once the lists are filled, a song is queued with the
# mouse and stopped with Alt+S, then the learned Play code starts it; the same code again
# within the key delay is dropped and counts after it; twelve bytes in one write are no code.
# Usage: scripts/check-remote-xvfb.sh [JUKOVANT [IRMAN_EMULATOR [WORK_FOLDER]]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-remote-xvfb
source scripts/xvfb-window.sh
# Play (function 12) learned as 11 22 33 44 55 66, with a key delay of 1500 ms, on the
# emulator's port.
play=112233445566
xvfb_setup "${1:-build/player/jukovant}" "${3:-}" 4 \
    '"Logging"=dword:00000001\n"RemoteReceiverType"=dword:00000001\n'
emulator_start "${2:-build/tests/remote/irman-emulator}" \
    '"InterKeyDelay"=dword:000005dc\n"012"=hex:11,22,33,44,55,66\n"012_desc"="Play"\n'
xvfb_rebuild
xvfb_start
# The key delay is measured on the program's clock, which this check steps.
manual_clock
launch_app out
count() { grep -ac "$1" "$log" || true; }
wait_log "Irman ready on $port" || fail "the receiver did not start on the window"
find_window

# Queue the first song with a double-click, then stop: only the remote starts it again.
queue_first_song mp3
key_runs alt+s OnMenuStop
[[ $(count "OnMenuPlay begin") -eq 0 ]] || fail "played before the remote said so"
shot stopped

plays() { count "OnMenuPlay begin"; }
messages() { count "OnSerialMsg  end"; }
read_more() { [[ $(messages) -gt $1 ]]; }
# One key: waits until the window has read it, then reports the plays so far.
key() {
    local before
    before=$(messages)
    send "$1"
    expect "the window never read the key $1" read_more "$before"
    plays
}
clock_step 2000  # past the key delay of the start-up
mark_log
[[ $(key $play) -eq 1 ]] || fail "the learned Play code did not play"
[[ $(key $play) -eq 1 ]] || fail "a repeat within the key delay was not dropped"
expect_log "OnStatusChangeWmp:Playing:" "the Play key did not start the player"
shot playing
clock_step 1700
[[ $(key $play$play) -eq 1 ]] || fail "twelve bytes in one write counted as a key"
clock_step 1700
[[ $(key $play) -eq 2 ]] || fail "the key after the delay was dropped"
echo "$name: ok ($work)"
