#!/usr/bin/env bash
# The status line keeps the name of the song that plays through every dialog, relayout and mode
# change, on a 1920x1080 screen of its own: after Settings opened from the keyboard and closed
# with Esc, F11 there and back, a Text size picked on the Display page, the search row opened
# and closed, a list's context menu, and a restart that takes the song up followed by a
# maximize. After each, once a message had time to give way (3 s on the program's clock), the
# line names the song beside its time; a screenshot of each is kept.
# Usage: scripts/check-status-name.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-status-name
source scripts/xvfb-window.sh
export JV_SCREEN=1920x1080x24
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 0
evening_song
xvfb_rebuild
xvfb_start
# Messages give way on the program's clock, which this check steps.
manual_clock
start_app first
readonly song_name="Long Evening by Sofa Band on Evening in Lounge"

# names_song WHAT: once any message has given way, the line names the song beside its time.
names_song() {
    local shown
    clock_step 4000
    shown=$(answer status status)
    shot "$1"
    [[ $shown == "$song_name | "*" / 10:00" ]] || fail "after $1 the status line shows '$shown'"
}

queue_first_song "Long Evening"
wait_log "OnPlayStateChangeWmp:3:" || fail "the song did not play"
names_song playing

# Settings from the keyboard (F10, Settings), closed with Esc.
submenu F10
press "$window" s
sheet=$(appears settings)
press "$sheet" Escape
gone settings "$sheet"
find_window
names_song settings-closed

# Full screen and back.
press "$window" F11
expect "F11 did not fill the screen" laid_out
names_song full-screen
press "$window" F11
expect "F11 again did not come back" laid_out
names_song full-screen-left

# A Text size picked on the Display page (Ctrl+Tab), taken with Enter.
submenu F10
press "$window" s
sheet=$(appears settings)
press "$sheet" ctrl+Tab
caught_up
press "$sheet" alt+t Down Down Return
gone settings "$sheet"
find_window
expect "the new Text size was not stored" grep -aq '^"TextScale"=' "$registry"
names_song text-size

# The search row, opened and closed.
press "$window" ctrl+f
caught_up
names_song search-open
press "$window" Escape
caught_up
names_song search-closed

# A list's context menu, left with Esc.
before=$(popups)
click_row songs 0 3
menu_opened "no context menu on the songs" "$before"
press "$window" Escape
expect "the context menu stayed" fewer_popups $((before + 1))
names_song context-menu

# A restart takes the song up (waiting for Play); maximized, the line still names it.
exit_app
manual_clock
start_app second
wait_log "Resume: row 0 .* waiting for Play" || fail "the restart did not take the song up"
names_song resumed
click_at "$window" $(($(place exit 1) - 2 - $(place exit 3) / 2)) $(($(place exit 2) + 8))
maximized() { [[ "$(places)" == *" window=1920,1080 "* ]]; }
expect "the maximize button did not fill the screen" maximized
names_song resumed-maximized
echo "$name: ok ($work)"
