#!/usr/bin/env bash
# Where the main window's menus open, from outside on an Xvfb server of its own: a first start
# places the window itself, in the middle of the screen (left to a window manager, the window
# stood where the program did not know it, and the menu opened at the screen's corner), and
# F10 opens the menu button's menu under the button, in a normal window and in a maximized one; the Menu key
# opens a list's menu under its selected row, a right-click at the point clicked. Each opens
# with its first item highlighted: Enter at once takes it (Open... and Edit Audio Tag). The
# places are read with xdotool and compared with the window's own (its "places:" log line).
# Usage: scripts/check-menu-places.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-menu-places
source scripts/xvfb-window.sh

export JV_SCREEN=1920x1080x24
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 24
xvfb_rebuild
xvfb_start

# The top-left corner of the pop-up menu shown now, on the screen, into MX and MY.
menu_corner() {
    local w X Y WIDTH HEIGHT SCREEN
    for w in $(xdotool search --onlyvisible --classname '^jukovant$' 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == jukovant ]] || continue
        eval "$(xdotool getwindowgeometry --shell "$w")"
        MX=$X MY=$Y
        return 0
    done
    fail "no pop-up menu to measure"
}
# near WHAT VALUE WANTED: VALUE is within 3 pixels of WANTED.
near() {
    (($2 >= $3 - 3 && $2 <= $3 + 3)) || fail "$1: $2, not $3"
}
# The window's own origin on the screen into X and Y.
origin() { eval "$(xdotool getwindowgeometry --shell "$window")"; }

# menu_under_button WHAT: F10's menu stands under the menu button, its left edges aligned;
# Enter takes its first item (Open...), whose file box Esc closes again.
menu_under_button() {
    submenu F10
    shot "$1-menu"
    menu_corner
    origin
    near "$1: the menu's left edge" "$MX" $((X + $(place menu 1)))
    near "$1: the menu's top" "$MY" $((Y + $(place menu 2) + $(place menu 4)))
    press "$window" Return
    local box
    box=$(appears "open file ($1: no item was highlighted)")
    press "$box" Escape
    gone 'open file' "$box"
    find_window
}

start_app first
origin
near "a first start: the window's left edge" "$X" $(((1920 - WIDTH) / 2))
near "a first start: the window's top" "$Y" $(((1080 - HEIGHT) / 2))
menu_under_button normal
# Maximized by the window's own button, left of the exit button.
click_at "$window" $(($(place exit 1) - 2 - $(place exit 3) / 2)) $(($(place exit 2) + 8))
laid_out_full() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [[ $WIDTH == 1920 && $HEIGHT == 1080 ]] && laid_out
}
expect "the maximize button did not fill the screen" laid_out_full
menu_under_button maximized
click_at "$window" $(($(place exit 1) - 2 - $(place exit 3) / 2)) $(($(place exit 2) + 8))
expect "the window was not restored" laid_out

# The songs list from the keyboard: Right walks the columns to it, Down picks its second row.
press "$window" Right Right Right Down
caught_up
before=$(popups)
press "$window" Menu
menu_opened "the Menu key opened no menu" "$before"
shot menu-key
menu_corner
origin
row=$(row_height)
# Under the selected row, inside the songs column.
((MX >= X + $(place songs 1) && MX < X + $(place songs 1) + $(place songs 3))) ||
    fail "the songs' menu opened at x $MX, outside the songs list"
near "the songs' menu top" "$MY" $((Y + $(place songs 2) + 2 * row))
press "$window" Return
editor=$(appears 'tag edit (the Menu key: no item was highlighted)')
press "$editor" Escape
gone 'tag edit' "$editor"
find_window

# A right-click on the first album: the menu at the pointer.
read -r px py <<<"$(row_point albums 0 30)"
before=$(popups)
click_row albums 0 3
menu_opened "no menu on the albums" "$before"
shot right-click
menu_corner
near "the right-click menu's left edge" "$MX" "$px"
near "the right-click menu's top" "$MY" "$py"
press "$window" Escape
caught_up
exit_app
[[ $app_status -eq 0 ]] || fail "exit status $app_status"
echo "$name: ok (screenshots in $work)"
