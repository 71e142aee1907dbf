#!/usr/bin/env bash
# An evening on the sofa with a keyboard and no mouse, from outside on an Xvfb server of its
# own: music added through the folder chooser (a typed folder and two Enters), the lists
# browsed and a genre queued, Alt+P plays, Alt+O turns the volume down in steps a hand can
# use, Ctrl+F searches and Esc closes the search row, a tag edited, a colour changed on the
# Display page of Settings, a second skin picked, the playlist saved under a name and loaded
# again with Enter, and Exit from the menu.
# Only keys and typed text (press and type_in) reach the program; each step checks what it did (the
# log, the settings file, files on disk) and leaves a screenshot in the work folder.
# Usage: scripts/check-keyboard-evening.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-keyboard-evening
source scripts/xvfb-window.sh
xvfb_setup --no-folders "${1:-build/player/jukovant}" "${2:-}" 40 '"Logging"=dword:00000001\n'
xvfb_start
skins="$data/skins"

# menu_keys KEY...: F10 opens the menu button's menu, then the keys.
menu_keys() {
    submenu F10
    press "$window" "$@"
}

start_app out

# Music Library, Add music to Library: the chooser, its folder field (Alt+F), the folder
# typed, Enter goes to it in the tree (also when the field's completion list is open and takes
# the key), Enter again takes it.
menu_keys Down Right
mark_log
press "$window" Return
chooser=$(appears 'folder chooser')
shot chooser-open
press "$chooser" alt+f ctrl+a
type_in "$chooser" "$work/music"
press "$chooser" Return
caught_up
shot chooser-typed
shown "$chooser" || fail "the first Enter took the typed folder without showing it"
press "$chooser" Return
gone 'folder chooser' "$chooser"
wait_log "mdb::scanDirectories end" || fail "the scan did not end"
close_scan_summary
expect "the lists are still empty after adding the music folder" lists_filled
grep -aq "$work/music" "$data/Jukovant.jvdirs" 2>/dev/null || fail "the music folder was not stored"
shot added

# Browse: the arrows move through the focused list (the genres, "all" first) down to Rock;
# Enter queues its songs.
press "$window" Down Down Down Down Up Down
caught_up
shot browsed
press "$window" Return
expect "Enter queued nothing" grep -aqs "$work/music" "$data/playlists/Last.m3u"
shot queued

# A tag edit: the Menu key opens the genres list's menu on Rock with its first entry (Edit
# Audio Tag) highlighted, which Enter takes; the editor opens on the new genre, Ctrl+A and the typed name replace
# it, Enter presses Next, Enter confirms, and the files of Rock read Blues.
press "$window" Menu
expect "the Menu key opened no menu" more_popups 0
caught_up
shot context-menu
press "$window" Return
tag_editor=$(appears 'tag edit')
tag_edit_shown() { xdotool search --onlyvisible --name 'Tag Edit$' | grep -qx "$tag_editor"; }
tag_edit_shown || fail "Edit Audio Tag opened no tag editor (the window is $(xdotool getwindowname "$tag_editor"))"
shot tag-edit
press "$tag_editor" ctrl+a
type_in "$tag_editor" "Blues"
shot tag-edit-typed
press "$tag_editor" Return
question=$(appears 'tag edit question' "$tag_editor")
shot tag-edit-question
mark_log
press "$question" Return
expect_log "OnUserEditSong end" "the tag edit did not end"
find_window
shot tag-edited
reads_blues() {
    local file
    while IFS= read -r -d '' file; do
        "$jvtag" "$file" 2>/dev/null | tr -d '\r' | grep -aqx 'TCON = Blues' && return 0
    done < <(find "$work/music" -name '*.mp3' -print0)
    return 1
}
reads_blues || fail "no file reads Blues after the tag edit"

# Alt+P plays; Alt+O twice turns the volume down two steps of 5 %, shown in the status line.
mark_log
press "$window" alt+p
expect_log "OnMenuPlay end" "Alt+P did not play"
shot playing
press "$window" alt+o
caught_up
shot volume-down
press "$window" alt+o
caught_up
# Alt+S stops: the made songs last a tenth of a second, and playing on they would fill the
# log (cut in half at its limit) with a line for each.
key_runs alt+s OnMenuStop

# Ctrl+F: the search row takes the typed words.
mark_log
press "$window" ctrl+f
expect_log "OnSearchDlg end" "Ctrl+F opened no search"
type_in "$window" "a"
caught_up
shot search
mark_log
press "$window" Escape
expect_log "OnNoSearchDlg end" "Esc did not close the search row"
caught_up
shot search-closed

# Settings, Display page (Ctrl+Tab): Tab to the first colour button, Space opens its colour
# grid, Right picks the next cell, Enter chooses it, Enter presses OK.
custom="$skins/JVClassic/SkinDefCustom.jvsd"
before=$(cat "$custom" 2>/dev/null || true)
menu_keys s
sheet=$(appears settings)
shot sheet-general
press "$sheet" ctrl+Tab
caught_up
shot sheet-display
press "$sheet" Tab Tab Tab
caught_up
shot sheet-colour-focused
press "$sheet" space
expect "the colour grid did not open" more_popups 0
shot colour-grid
press "$sheet" Right Return
caught_up
shot colour-chosen
press "$sheet" Return
gone settings "$sheet"
find_window
[[ "$(cat "$custom" 2>/dev/null || true)" != "$before" ]] || fail "the chosen colour was not stored in $custom"

# A second skin from the Skin submenu (mnemonic k; Crimson comes first).
cp -r "$skins/JVClassic" "$skins/Crimson"
menu_keys k
mark_log
press "$window" Return
expect_log "resetControls end" "the skin was not applied"
find_window
grep -aq '"SkinName"="Crimson"' "$registry" || fail "the second skin was not stored"
shot second-skin

# Alt+V saves the playlist under a name typed in its box; Alt+L loads it again.
press "$window" alt+v
name_box=$(appears 'playlist name')
press "$name_box" ctrl+a
type_in "$name_box" "Evening"
shot playlist-name
press "$name_box" Return
gone 'playlist name' "$name_box"
expect "the playlist was not saved" test -s "$data/playlists/Evening.m3u"
cmp -s <(grep -v '^#' "$data/playlists/Evening.m3u") <(grep -v '^#' "$data/playlists/Last.m3u") ||
    fail "Evening.m3u is not the playlist that was playing"
find_window
mark_log
press "$window" alt+l
loader=$(appears 'playlist loader')
shot loader
press "$loader" Return
gone 'playlist loader' "$loader"
wait_log "LoadPlaylist end" || fail "Enter in the playlist loader loaded nothing"
find_window
shot loaded

# The menu's Exit (its mnemonic x) ends the evening.
menu_keys x
timeout "$wait_seconds" tail --pid="$app" -f /dev/null || fail "still running after Exit"
app_status=0
wait "$app" || app_status=$?
app=
[[ $app_status -eq 0 ]] || fail "the program ended with status $app_status"
# The fresh configuration's volume of 75, two steps down.
[[ "$(reg_dword Volume)" == 65 ]] ||
    fail "two presses of Alt+O left the volume at $(reg_dword Volume), not 65"
echo "$name: ok, keyboard only from adding music to Exit (screenshots in $work)"
