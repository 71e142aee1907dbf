#!/usr/bin/env bash
# Drives the main window's playlist and library commands from outside on an Xvfb server of its
# own, with a generated library and audio output null: randomize, save with a name, the
# command menu (Alt+R) saving by the clock, shuffle, clear, the loader, the playlist editor,
# export through the menu button's menu, the about box, a resize below the 500x400 minimum,
# and a restart that finds the window where it was. Screenshots of each dialog land in the
# work folder.
# Usage: scripts/check-window-commands.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-window-commands
source scripts/xvfb-window.sh
# Export every field as CSV and HTML.
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 12 '"ExpBools"=dword:000002ff\n'
# One title carries the characters an HTML page must escape.
marked='Tom & Jerry <b>"live"</b>'
marked_file=$(awk -F'\t' '$3 == "tagged" { print $1; exit }' "$work/music/manifest.tsv")
"$jvtag" -k TIT2 -v "$marked" "$work/music/$marked_file" >/dev/null || fail "jvtag could not set the title"
xvfb_rebuild
xvfb_start

start_app out
shot window

# Randomize fills the empty playlist from the genre (" all": a library of fewer than 100
# songs comes whole, each song once); "Last" is saved.
key_runs alt+d OnMenuRandomizePlaylist
songs=$(grep -c . "$work/music/manifest.tsv")
[[ $(entries "$data/playlists/Last.m3u") -eq $songs ]] ||
    fail "randomize queued $(entries "$data/playlists/Last.m3u") of the $songs songs"
[[ $(grep -v '^#' "$data/playlists/Last.m3u" | sort -u | wc -l) -eq $songs ]] ||
    fail "randomize queued a song twice"

# Save (Alt+V) asks for the name.
press "$window" alt+v
box=$(appears 'playlist name')
shot save-name
type_in "$box" "Mine"
press "$box" Return
expect "no Mine.m3u after the named save" test -s "$data/playlists/Mine.m3u"
gone 'playlist name' "$box"

# Alt+R opens the command menu and Esc closes it; opened again, Down three times from the
# first command reaches Save, which names the file by the time.
press "$window" alt+r
menu=$(appears 'command menu')
press "$menu" Escape
gone 'command menu' "$menu"
press "$window" alt+r
menu=$(appears 'command menu')
shot command-menu
press "$menu" Down Down Down Return
stamped() { ls "$data/playlists" | grep -Eq '^[0-9]{6}-[0-9]{6}\.m3u$'; }
expect "no time-stamped playlist" stamped
gone 'command menu' "$menu"

# Shuffle keeps the entries; Clear empties the playlist and saves "Last" so, the songs kept as
# "Previous".
before=$(entries "$data/playlists/Last.m3u")
key_runs alt+h OnMenuShuffleplaylist
[[ $(entries "$data/playlists/Last.m3u") -eq $before ]] || fail "shuffle changed the entries"
key_runs alt+c OnMenuClearplaylist
[[ -f "$data/playlists/Last.m3u" && ! -s "$data/playlists/Last.m3u" ]] ||
    fail "clear left $(entries "$data/playlists/Last.m3u") entries in Last"
[[ $(entries "$data/playlists/Previous.m3u") -eq $before ]] ||
    fail "clear kept $(entries "$data/playlists/Previous.m3u") of $before songs as Previous"

# The loader (Alt+L): its Load button, at the bottom left, loads the selected "Last" (empty).
press "$window" alt+l
loader=$(appears 'loader')
shot loader
grep -aq "OnMenuLoadplaylist" "$log" || fail "the loader did not open"
eval "$(xdotool getwindowgeometry --shell "$loader")"
click_at "$loader" 45 $((HEIGHT - 28))
gone loader "$loader"
wait_log "LoadPlaylist end" || fail "nothing loaded"

# The menu button's menu: Music Library, Export tags (the submenu's last item).
menu_button
shot menu
submenu Down Right
press "$window" Up Return
box=$(appears 'export')
shot export
mark_log
press "$box" Return
expect_log "OnMenuExportLibrary end" "the export did not end"
find "$HOME/JukovantExport" -name '*.csv' | grep -q . || fail "no CSV export"
page=$(find "$HOME/JukovantExport" -name '*.htm*' | head -1)
[[ -n "$page" ]] || fail "no HTML export"
# The page parses, the marked title is one text of it, and its markup characters are escaped.
"$python" - "$page" "$marked" <<'PY' || fail "the HTML page is not as it should be: $page"
import sys
from html.parser import HTMLParser

class Texts(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.texts, self.tags = [], []
    def handle_data(self, data):
        self.texts.append(data.strip())
    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)

raw = open(sys.argv[1], encoding="utf-8", errors="replace").read()
marked = sys.argv[2]
page = Texts()
page.feed(raw)
page.close()
if marked not in page.texts:
    sys.exit(f"the title is not a text of the page: {[t for t in page.texts if 'Jerry' in t]}")
if "b" in page.tags:
    sys.exit("the title's <b> became markup")
if "Tom &amp; Jerry &lt;b&gt;&quot;live&quot;&lt;/b&gt;" not in raw:
    sys.exit("the title is not escaped")
PY

# About (the menu's "&About").
menu_button
press "$window" a
box=$(appears 'about')
shot about
press "$box" Return
gone about "$box"

# The playlist editor ("&Playlist editor"): it opens and closes with Esc.
menu_button
press "$window" p
editor=$(appears editor)
shot editor
grep -aq "OnMenuEditPlaylist" "$log" || fail "the editor did not open"
press "$editor" Escape
gone editor "$editor"

# The window asks the window manager for a 500 x 400 minimum (Xvfb runs none that would hold
# a frame drag to it, so the hint itself is checked).
xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: 500 by 400" ||
    fail "no 500x400 minimum: $(xprop -id "$window" WM_NORMAL_HINTS)"
xdotool windowsize "$window" 900 700
xdotool windowmove "$window" 120 80
resized() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [[ $WIDTH -eq 900 && $HEIGHT -eq 700 && $X -eq 120 && $Y -eq 80 ]] && laid_out
}
expect "the window was not moved and sized" resized
eval "$(xdotool getwindowgeometry --shell "$window")"
placed="$WIDTH x $HEIGHT"

# The border between the genres and the artists, dragged by the strip between their titles.
gx=$(place genres 1); gw=$(place genres 3); ax=$(place artists 1); ty=$(place genres 2)
drag_at "$window" $(((gx + gw + ax) / 2)) $((ty - 8)) $((gx + gw + 80)) $((ty - 8))
wider() { [[ $(place genres 3) -gt $gw ]]; }
expect "the genres column stayed $gw wide" wider
caught_up
shot splitter
genres_width=$(place genres 3)

# The volume set by a click a quarter of the way up its upright slider.
volume_stored() { sed -n 's/^"Volume"=dword:\(.*\)/\1/p' "$JUKOVANT_CONFIG_DIR/registry" | tr -d '\r'; }
volume_shot() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "$(place volume 3)x$(place volume 4)+$((X + $(place volume 1)))+$((Y + $(place volume 2)))" \
        +repage "$work/$1.png"
}
volume_shot volume-before-click
click_at "$window" $(($(place volume 1) + $(place volume 3) / 2)) \
    $(($(place volume 2) + $(place volume 4) * 3 / 4))
# volume_is WAS|SAME PICTURE: a new picture of the slider differs from / equals PICTURE.
volume_is() {
    volume_shot "$2-now"
    local differing
    differing=$(compare -metric AE "$work/$2.png" "$work/$2-now.png" null: 2>&1 || true)
    [[ $1 == WAS ]] && [[ $differing != 0 ]] && return 0
    [[ $1 == SAME ]] && [[ $differing == 0 ]]
}
expect "the volume slider did not move" volume_is WAS volume-before-click
volume_shot volume-set

# Exit and start again: the same place and size, the same column, the same volume.
placed_at="$X,$Y"
exit_app
volume=$(volume_stored)
[[ -n "$volume" && $((16#$volume)) -lt 50 ]] || fail "the volume stored at exit is '$volume'"
start_app out2
eval "$(xdotool getwindowgeometry --shell "$window")"
grep -q '"LibGenresWidth"=' "$JUKOVANT_CONFIG_DIR/registry" || fail "the splitter stored nothing"
[[ "$WIDTH x $HEIGHT" == "$placed" ]] || fail "restarted at $WIDTH x $HEIGHT, not $placed"
[[ "$X,$Y" == "$placed_at" ]] || fail "restarted at $X,$Y, not $placed_at"
caught_up
[[ $(place genres 3) -eq $genres_width ]] || fail "the genres column came back $(place genres 3) wide"
expect "the volume slider came back elsewhere" volume_is SAME volume-set
shot restarted
echo "check-window-commands: randomize, save, command menu, shuffle, clear, loader, export," \
    "about, editor, minimum size, splitter, volume and placement checked (screenshots in $work)"
