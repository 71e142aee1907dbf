#!/usr/bin/env bash
# The marks, button texts and columns of the other windows grow with the TV size, measured on
# screenshots of a 1920x1080 screen with the main window maximized: the search row's button
# captions, the tick boxes and radio dots of the settings sheet's General page (drawn as high as
# the capitals beside them, 20 px at least), and the playlist loader's button captions and its
# names column, which shows a name that fits the dialog whole ("Soirée à Kyoto") instead of
# cutting it. The sizes
# measured are printed.
# Usage: scripts/check-tv-marks.sh [JUKOVANT [WORK_FOLDER]]   (screenshots land there)
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-tv-marks
source scripts/xvfb-window.sh
export JV_SCREEN=1920x1080x24
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 6
xvfb_rebuild
mkdir -p "$data/playlists"
for playlist in "Soirée à Kyoto" "Dimanche matin"; do
    printf '#EXTM3U\n' >"$data/playlists/$playlist.m3u"
done
xvfb_start
start_app first
click_at "$window" $(($(place exit 1) - 2 - $(place exit 3) / 2)) $(($(place exit 2) + 8))
maximized() { [[ "$(places)" == *" window=1920,1080 "* ]]; }
expect "the maximize button did not fill the screen" maximized

# widget TEXT: where the shown control named TEXT stands, as x y width height mark-width
# mark-height (the test control's answer).
widget() {
    local line
    line=$(answer "widget $1" widget)
    [[ $line =~ ^(-?[0-9]+),(-?[0-9]+),([0-9]+),([0-9]+)\ mark=(-?[0-9]+)x(-?[0-9]+) ]] ||
        fail "no control '$1' is shown"
    echo "${BASH_REMATCH[@]:1}"
}
at_least() { (($2 >= $3)) || fail "$1: $2 px, less than $3"; }

# The search row's captions: the capital S of "Search".
press "$window" ctrl+f
caught_up
shot search-row
read -r x y w h _ <<<"$(widget Search)"
size=$(ink "$work/search-row.png" "$x" "$y" "$w" "$h")
echo "$name: the search button's capitals $size px"
at_least "the search button's capitals" "$size" 20
press "$window" Escape
caught_up

# The settings' General page: a tick box and a radio dot beside their captions. The mark is
# the first thing from the left in the control; it is grey on the page, so a lower contrast
# counts as ink.
open_settings
shot settings
for control in "Hide Genre" "Date"; do
    read -r x y w h mark_w mark_h <<<"$(widget "$control")"
    mark=$(ink_contrast=40 ink "$work/settings.png" "$x" "$y" "$h" "$h")
    capital=$(ink "$work/settings.png" $((x + mark_w)) "$y" $((w - mark_w)) "$h")
    echo "$name: '$control': its mark $mark px high (${mark_w}x$mark_h), its capitals $capital px"
    at_least "the mark of '$control'" "$mark" 20
    at_least "the mark of '$control' beside its capitals" "$mark" "$capital"
done
press "$sheet" Escape
gone settings "$sheet"
find_window

# The playlist loader: its buttons' captions, and each name in the names column whole.
press "$window" alt+l
loader=$(appears 'playlist loader')
shot loader
read -r x y w h _ <<<"$(widget Load)"
size=$(ink "$work/loader.png" "$x" "$y" "$w" "$h")
echo "$name: the loader's Load button's capitals $size px"
at_least "the loader's Load button's capitals" "$size" 20
list_state() { answer list list; }
[[ $(list_state) =~ widest=([0-9]+)\ room=([0-9]+) ]] || fail "the loader's names list: $(list_state)"
echo "$name: the loader's widest name takes ${BASH_REMATCH[1]} px of ${BASH_REMATCH[2]}"
((BASH_REMATCH[1] <= BASH_REMATCH[2])) || fail "the loader cuts its names: $(list_state)"
press "$loader" Escape
gone 'playlist loader' "$loader"
echo "$name: ok ($work)"
