#!/usr/bin/env bash
# Measures the main window's text on screenshots of a 1920x1080 screen, as a person across the
# room sees it: the height in pixels of a capital letter of a list row ("Rock" in the genres),
# of a column title ("Genres"), of the status line (the menu button's hint, "Menu: ...") and of
# a button's label ("RANDOM", drawn in the skin's picture). In a normal window the skin keeps
# its own size; maximized and full screen (F11) the TV size must reach 24 px for the lists,
# 20 px for the status line and the column titles and 16 px for the buttons' labels, and the
# song playing must still be named in the status line. Restoring the window and leaving full
# screen must give back the normal window to the pixel, and full screen is kept across a
# restart. The sizes measured are printed.
# Usage: scripts/check-tv-size.sh [JUKOVANT [WORK_FOLDER]]   (screenshots land there)
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-tv-size
source scripts/xvfb-window.sh

export JV_SCREEN=1920x1080x24
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 24
xvfb_rebuild
xvfb_start

# scale: the factor of the last layout, as the program logs it with the places.
scale() { sed -n 's/.* scale=\([0-9.]*\).*/\1/p' <<<"$(places)"; }
# laid_out_at WIDTH HEIGHT: the window has that size and its controls are laid out for it.
laid_out_at() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || return 1
    [[ $WIDTH == "$1" && $HEIGHT == "$2" ]] && laid_out
}
# The window's origin on the screen, in X and Y.
origin() { eval "$(xdotool getwindowgeometry --shell "$window")"; }

# measure PICTURE: the four sizes of the window shown in PICTURE into list, title, status
# and label. The hint of the menu button must be in the status line.
measure() {
    origin
    local row
    row=$(row_height)
    # "Rock", the genres' third row (after "all" and "unknown"): the left half, no scroll bar.
    local list_part title_part status_part label_part w h
    list_part="$((X + $(place genres 1))) $((Y + $(place genres 2) + 2 * row))
        $(($(place genres 3) / 2)) $row first"
    # "Genres", the title above the list.
    title_part="$((X + $(place genretitle 1))) $((Y + $(place genretitle 2)))
        $(($(place genretitle 3) / 2)) $(place genretitle 4) first"
    status_part="$((X + $(place status 1))) $((Y + $(place status 2)))
        $(($(place status 3) / 2)) $(place status 4) first"
    # RANDOM, the label in the lower part of the first button of the control box's lower row,
    # clear of the button's rounded edge.
    w=$(place random 3)
    h=$(place random 4)
    label_part="$((X + $(place random 1) + w / 10)) $((Y + $(place random 2) + h * 6 / 10))
        $((w * 8 / 10)) $((h * 3 / 10)) first"
    read -r list title status label < <(inks "$1" "$list_part" "$title_part" "$status_part" \
        "$label_part")
}

# The menu button's hint in the status line, and a picture of the screen once it shows.
hover_menu() {
    hover_at "$window" $(($(place menu 1) + 10)) $(($(place menu 2) + 10))
    expect "no hint in the status line" status_shown "$1"
}
status_shown() {
    shot "$1"
    origin
    (($(ink "$work/$1.png" $((X + $(place status 1))) $((Y + $(place status 2))) \
        "$(place status 3)" "$(place status 4)" extent) > 0))
}
status_empty() {
    shot "$1"
    origin
    (($(ink "$work/$1.png" $((X + $(place status 1))) $((Y + $(place status 2))) \
        "$(place status 3)" "$(place status 4)" extent) == 0))
}
# The pointer away from the window's buttons, on the empty screen or a list.
pointer_away() {
    hover_at "$window" $(($(place songs 1) + 40)) $(($(place songs 2) + $(place songs 4) - 10))
}

at_least() {
    local what=$1 size=$2 minimum=$3
    ((size >= minimum)) || fail "$what: capitals $size px high, less than $minimum px"
}

# ---------------------------------------------------------------------------------------------
start_app first
origin
normal_geometry="$X $Y $WIDTH $HEIGHT"
[[ $(scale) == 1.00 ]] || fail "a normal window starts at scale $(scale)"
hover_menu normal-hint
measure "$work/normal-hint.png"
echo "$name: normal window ${WIDTH}x${HEIGHT}: list $list px, column title $title px," \
    "status $status px, button label $label px"
normal_sizes="$list $title $status $label"
# The picture that the window must look like again, once the hint has gone.
pointer_away
expect "the hint did not leave the status line" status_empty normal

check_tv() {
    local what=$1
    [[ $(scale) != 1.00 ]] || fail "$what: the window kept the normal size"
    hover_menu "$what-hint"
    measure "$work/$what-hint.png"
    echo "$name: $what 1920x1080 (scale $(scale)): list $list px, column title $title px," \
        "status $status px, button label $label px"
    at_least "$what list rows" "$list" 24
    at_least "$what column titles" "$title" 20
    at_least "$what status line" "$status" 20
    at_least "$what button labels" "$label" 16
}
back_to_normal() {
    local what=$1
    read -r nx ny nw nh <<<"$normal_geometry"
    expect "$what: the window did not come back to ${nw}x${nh}" laid_out_at "$nw" "$nh"
    origin
    [[ "$X $Y" == "$nx $ny" ]] || fail "$what: the window came back at $X,$Y, not $nx,$ny"
    [[ $(scale) == 1.00 ]] || fail "$what: scale $(scale) after coming back"
    pointer_away
    expect "$what: the normal window does not look as before" same_as_normal "$what"
}
same_as_normal() {
    shot "$1"
    [[ $(compare -metric AE "$work/normal.png" "$work/$1.png" null: 2>&1) == 0 ]]
}

# Maximized by the window's own button, left of the exit button.
click_at "$window" $(($(place exit 1) - 2 - $(place exit 3) / 2)) $(($(place exit 2) + 8))
expect "the maximize button did not fill the screen" laid_out_at 1920 1080
check_tv maximized

# Each menu and dialog at the TV size. capital_in WHAT ID LEFT TOP RIGHT BOTTOM: the capital
# first found in that part of window ID (in thousandths of its width and height), where the
# window's first line of text starts with a capital, must be at least 20 px high.
capital_in() {
    local what=$1 id=$2 X Y WIDTH HEIGHT SCREEN size
    eval "$(xdotool getwindowgeometry --shell "$id")"
    shot "$what"
    size=$(ink "$work/$what.png" $((X + WIDTH * $3 / 1000)) $((Y + HEIGHT * $4 / 1000)) \
        $((WIDTH * ($5 - $3) / 1000)) $((HEIGHT * ($6 - $4) / 1000)))
    echo "$name: maximized, $what (${WIDTH}x${HEIGHT}): capitals $size px"
    at_least "maximized, $what" "$size" 20
    # And on the screen.
    ((X >= 0 && Y >= 0 && X + WIDTH <= 1920 && Y + HEIGHT <= 1080)) ||
        fail "maximized, $what: ${WIDTH}x${HEIGHT} at $X,$Y is not inside the screen"
}
# The pop-up menu shown last.
popup_id() {
    local w last=
    for w in $(xdotool search --onlyvisible --classname '^jukovant$' 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == jukovant ]] && last=$w
    done
    echo "$last"
}
# dialog_capital WHAT KEYS... -- LEFT TOP RIGHT BOTTOM: the keys to the main window open the
# dialog, which is measured and closed with Esc.
dialog_capital() {
    local what=$1 keys=() dialog
    shift
    while [[ $1 != -- ]]; do keys+=("$1"); shift; done
    shift
    press "$window" "${keys[@]}"
    dialog=$(appears "$what")
    capital_in "$what" "$dialog" "$@"
    press "$dialog" Escape
    gone "$what" "$dialog"
    find_window
}
measure_dialogs() {
    # The menu button's menu: its first item, "Open...".
    submenu F10
    capital_in menu "$(popup_id)" 100 10 900 85
    press "$window" Escape
    caught_up
    # The genres' menu: "Edit Audio Tag".
    local before
    before=$(popups)
    press "$window" Menu
    menu_opened "the Menu key opened no menu" "$before"
    capital_in 'list menu' "$(popup_id)" 100 10 900 170
    press "$window" Escape
    caught_up
    # The command menu's first button, "Exit".
    dialog_capital 'command menu' alt+r -- 200 40 800 130
    # The loader's "Playlists" above its first list; the editor's the same.
    dialog_capital 'playlist loader' alt+l -- 30 120 250 178
    submenu F10
    dialog_capital 'playlist editor' p -- 2 15 200 52
    # The settings: the General tab.
    submenu F10
    dialog_capital settings s -- 20 20 70 55
    # The tag editor of the genre below "all": its first line, "Genre".
    press "$window" Down
    before=$(popups)
    press "$window" Menu
    menu_opened "the Menu key opened no menu" "$before"
    dialog_capital 'tag editor' Return -- 5 130 80 240
    # The folder chooser: "Select file(s)...".
    submenu F10
    dialog_capital 'folder chooser' Down Right Return -- 5 10 300 70
    # A message box, the question of Delete from Library, the menu's last item (Esc answers
    # Cancel): "Are you sure".
    before=$(popups)
    press "$window" Menu
    menu_opened "the Menu key opened no menu" "$before"
    dialog_capital 'message box' Up Return -- 20 45 300 120
    # The genres as they were.
    press "$window" Up
    caught_up
}
measure_dialogs

# Restored by the same place (the restore button stands where maximize stood).
click_at "$window" $(($(place exit 1) - 2 - $(place exit 3) / 2)) $(($(place exit 2) + 8))
back_to_normal restored

# F11: full screen; the song playing is named in the status line at the larger font.
press "$window" F11
expect "F11 did not fill the screen" laid_out_at 1920 1080
check_tv full-screen
song_named() {
    shot full-screen-song
    origin
    (($(ink "$work/full-screen-song.png" $((X + $(place status 1))) $((Y + $(place status 2))) \
        "$(place status 3)" "$(place status 4)" extent) >= 400))
}
queue_first_song mp3
pointer_away
expect "the status line names no song at the TV size" song_named
press "$window" F11
expect "F11 again did not leave full screen" laid_out_at "$(cut -d' ' -f3 <<<"$normal_geometry")" \
    "$(cut -d' ' -f4 <<<"$normal_geometry")"

# Full screen is kept across a restart, and F11 then goes back to a normal window.
press "$window" F11
expect "F11 did not fill the screen a second time" laid_out_at 1920 1080
exit_app
[[ $app_status -eq 0 ]] || fail "exit status $app_status"
grep -q '"FullScreen"=dword:00000001' "$registry" || fail "full screen was not stored"
start_app again
expect "the window did not start full screen" laid_out_at 1920 1080
[[ $(scale) != 1.00 ]] || fail "a full-screen start kept the normal size"
shot again-full-screen
press "$window" F11
read -r _ _ nw nh <<<"$normal_geometry"
expect "F11 after a full-screen start did not give a normal window" laid_out_at "$nw" "$nh"
[[ $(scale) == 1.00 ]] || fail "scale $(scale) after leaving full screen"
exit_app
grep -q '"FullScreen"=dword:00000000' "$registry" || fail "leaving full screen was not stored"
echo "$name: ok (normal sizes: list, title, status, label = $normal_sizes)"
