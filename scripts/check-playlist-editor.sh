#!/usr/bin/env bash
# The playlist editor driven from outside on an Xvfb server of its own, with three saved
# playlists A, B and C of three songs each: a song moved down in A, a switch to B answered OK
# (which stays on A so that it is saved first), B reordered and saved under the new name D,
# and C renamed over A with the overwrite declined. The files in playlists/ must change
# exactly so (absolute paths, CRLF).
# Usage: scripts/check-playlist-editor.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-playlist-editor
source scripts/xvfb-window.sh
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 10
xvfb_rebuild
lists="$data/playlists"
mkdir -p "$lists"
mapfile -t songs < <(awk -F'\t' '$3 == "tagged" { print $1 }' "$work/music/manifest.tsv")
# playlist NAME I J K: the file a playlist of songs I, J and K is saved as.
playlist() { for i in "$2" "$3" "$4"; do printf '%s\r\n' "$work/music/${songs[$i]}"; done >"$1"; }
playlist "$lists/A.m3u" 0 1 2
playlist "$lists/B.m3u" 3 4 5
playlist "$lists/C.m3u" 6 7 8
xvfb_start
start_app out

menu_button
press "$window" p
editor=$(appears editor)
shot editor
eval "$(xdotool getwindowgeometry --shell "$editor")"
# Rows of the names (left) and songs (right) lists, and the buttons along the bottom edge.
name_row() { click_at "$editor" 40 $((36 + $1 * 15)); caught_up; }
song_row() { click_at "$editor" 215 $((36 + $1 * 15)); caught_up; }
button() { click_at "$editor" "$1" $((HEIGHT - 12)); caught_up; }
rename_x=176 down_x=391 save_x=463

name_row 0
song_row 0
button $down_x
shot reordered
name_row 1
question=$(appears 'save first' "$editor")
shot save-first
# OK stays on A with the change so that it can be saved; Save asks the name, "A" already in it.
press "$question" Return
gone 'save first' "$question"
button $save_x
name_box=$(appears 'save name' "$editor")
shot save-name
press "$name_box" Return
gone 'save name' "$name_box"
caught_up
playlist "$work/A.expected" 1 0 2
cmp -s "$lists/A.m3u" "$work/A.expected" || fail "A.m3u is not A with its first song moved down"
name_row 1

song_row 2
button $((down_x - 72))
button $save_x
save_box=$(appears 'save name' "$editor")
shot save-as
press "$save_box" ctrl+a
type_in "$save_box" "D"
press "$save_box" Return
gone 'save name' "$save_box"
caught_up
playlist "$work/D.expected" 3 5 4
cmp -s "$lists/D.m3u" "$work/D.expected" || fail "D.m3u is not B with its last song moved up"
playlist "$work/B.expected" 3 4 5
cmp -s "$lists/B.m3u" "$work/B.expected" || fail "B.m3u changed when saved as D"

eval "$(xdotool getwindowgeometry --shell "$editor")"
name_row 2
button $rename_x
rename_box=$(appears 'rename' "$editor")
press "$rename_box" ctrl+a
type_in "$rename_box" "A"
press "$rename_box" Return
overwrite=$(appears 'overwrite' "$rename_box")
shot overwrite
press "$overwrite" Escape
gone 'overwrite' "$overwrite"
caught_up
cmp -s "$lists/A.m3u" "$work/A.expected" || fail "A.m3u changed after the overwrite was declined"
playlist "$work/C.expected" 6 7 8
cmp -s "$lists/C.m3u" "$work/C.expected" || fail "C.m3u changed after the overwrite was declined"
[[ $(ls "$lists" | grep -c '^[ABCD]\.m3u$') -eq 4 ]] || fail "playlists now: $(ls "$lists")"

# The Delete key takes the clicked song out of D, which is then saved under its own name.
eval "$(xdotool getwindowgeometry --shell "$editor")"
name_row 3
song_row 1
press "$editor" Delete
caught_up
shot deleted
button $save_x
save_box=$(appears 'save name' "$editor")
press "$save_box" Return
gone 'save name' "$save_box"
caught_up
printf '%s\r\n' "$work/music/${songs[3]}" "$work/music/${songs[4]}" >"$work/D2.expected"
cmp -s "$lists/D.m3u" "$work/D2.expected" || fail "D.m3u still holds the deleted song"
echo "$name: reorder, save first, save as, a declined overwrite and a delete checked" \
    "(screenshots in $work)"
