#!/usr/bin/env bash
# Drives the settings sheet from outside on an Xvfb server of its own, starting from a data
# folder without music folders: Settings from the menu button's menu, Add on General, the
# generated music folder picked in the folder chooser with the keyboard, OK, the library's
# "Search for new/modified files", and the lists fill; a second skin picked from the Skin
# submenu takes over the window and the first one comes back; a colour changed on the Display
# page changes the sample; Cancel after changes leaves the registry file byte for byte.
# Screenshots of each step land in the work folder.
# Usage: scripts/check-settings-xvfb.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-settings-xvfb
source scripts/xvfb-window.sh
xvfb_setup --no-folders "${1:-build/player/jukovant}" "${2:-}" 6 '"Logging"=dword:00000001\n'
xvfb_start

# A pixel of the genre list's background, well below its rows.
list_pixel() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    pixel $((X + $(place genres 1) + $(place genres 3) - 20)) \
        $((Y + $(place genres 2) + $(place genres 4) - 8))
}

start_app out
shot before
lists_empty "before any folder"

# Settings: the General page is shown first. Its folders' Add button sits at the right edge
# of the sheet, at the height of the first list (the layout is fixed by the sheet's fonts).
open_settings
shot sheet-general
sheet_click -79 89
chooser=$(appears 'folder chooser' "$sheet")
shot chooser-open
choose_folder "$chooser" "$work/music"
shot chooser-picked
press "$chooser" Return
gone 'folder chooser' "$chooser"
shot sheet-added
press "$sheet" Return
gone settings "$sheet"
grep -aq "$work/music" "$data/Jukovant.jvdirs" 2>/dev/null ||
    fail "the music folder was not stored: $(cat "$data/Jukovant.jvdirs" 2>/dev/null)"

# Music Library, Search for new/modified files: the question names the folder; OK scans.
find_window
menu_button
submenu Down Right
press "$window" Down Return
question=$(appears 'search question')
shot search-question
press "$question" Return
gone 'search question' "$question"
wait_log "mdb::scanDirectories end" || fail "the scan did not end"
close_scan_summary
expect "the lists are still empty after the scan" lists_filled
shot after-scan

# A second skin: JVClassic with other list colours in its custom file, picked from the menu's
# Skin submenu (its mnemonic k; the skins are listed by name, Crimson first) and given back.
skins="$data/skins"
cp -r "$skins/JVClassic" "$skins/Crimson"
printf 'ColorBgNormal: 160,20,20\r\nColorBgPanel: 90,0,0\r\n' >"$skins/Crimson/SkinDefCustom.jvsd"
classic_pixel=$(list_pixel)
pick_skin() {
    menu_button
    submenu k
    mark_log
    press "$window" "$@" Return
    expect_log "resetControls end" "the skin was not applied"
    find_window
}
list_shows() { [[ $(list_pixel) == "$1" ]]; }
pick_skin
expect "the second skin's list colour is $(list_pixel)" list_shows "160,20,20"
shot second-skin
grep -aq '"SkinName"="Crimson"' "$registry" || fail "the second skin was not stored"
pick_skin Down
expect "JVClassic's list colour did not come back" list_shows "$classic_pixel"
shot first-skin-again
grep -aq '"SkinName"="JVClassic"' "$registry" || fail "JVClassic was not stored again"

# The Display page: a colour changed through its button changes the sample; Cancel then
# leaves the registry file as it was, byte for byte.
cp "$registry" "$work/registry.before"
open_settings
sheet_click 117 23
shot sheet-display
# The sample list's background right of its first row, in the Normal row's background colour.
sample_pixel() {
    eval "$(xdotool getwindowgeometry --shell "$sheet")"
    pixel $((X + 855)) $((Y + 155))
}
sample_before=$(sample_pixel)
# The Normal row's background button; its pop-up opens below it, the red cell four rows down.
sheet_click 215 196
shot colour-popup
sheet_click 226 275
sample_shows() { [[ $(sample_pixel) == "255,0,0" ]]; }
expect "the sample does not show red after it was picked (before: $sample_before)" sample_shows
shot sheet-display-red
# On General, Hide Genre is switched too; then Escape cancels the sheet.
sheet_click 20 23
sheet_click 130 397
shot sheet-general-changed
press "$sheet" Escape
gone settings "$sheet"
# The colour pop-up keeps its cells' ages as soon as a cell is picked, whatever the sheet does
# after; those two values aside, the file is unchanged byte for byte.
grep -av '^"ColorPicker' "$registry" >"$work/registry.after" || true
cmp "$work/registry.after" "$work/registry.before" || fail "Cancel changed the registry"
find_window
caught_up
[[ $(list_pixel) == "$classic_pixel" ]] || fail "the cancelled colour reached the window"
echo "check-settings-xvfb: ok ($work)"
