#!/usr/bin/env bash
# Starts jukovant on a 1024x768 screen, first with its default size and then with a placement
# saved on a larger screen, and checks that the whole window, its own buttons included, is on
# the screen each time.
# Usage: scripts/check-small-screen.sh [JUKOVANT [WORK_FOLDER]]   (screenshots land there)
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-small-screen
source scripts/xvfb-window.sh

export JV_SCREEN=1024x768x24
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 8
xvfb_rebuild
xvfb_start

on_screen() {
    find_window
    eval "$(xdotool getwindowgeometry --shell "$window")"
    shot "$1"
    ((X >= 0 && Y >= 0 && X + WIDTH <= 1024 && Y + HEIGHT <= 768)) ||
        fail "$1: the window lies at ${X},${Y} ${WIDTH}x${HEIGHT}, off the 1024x768 screen"
    ((WIDTH >= 500 && HEIGHT >= 400)) || fail "$1: the window is ${WIDTH}x${HEIGHT}"
}
quit_app() {
    exit_app
    [[ $app_status -eq 0 ]] || fail "exit status $app_status"
}

launch_app first
on_screen first-start
quit_app

# A placement saved on a larger screen, 1400x900 from 600,300: past this one's edges.
grep -q '"TopLeftx"=dword:' "$registry" || fail "no placement was saved"
saved() { sed -i -E "s/^\"$1\"=dword:.*/\"$1\"=dword:$(printf %08x "$2")/" "$registry"; }
saved TopLeftx 600
saved TopLefty 300
saved BottomRightx 2000
saved BottomRighty 1200
launch_app saved-large
on_screen saved-large
quit_app
echo "$name: ok"
