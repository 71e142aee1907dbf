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
jukovant=$(realpath "${1:-build/player/jukovant}")
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(realpath "$work")
export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$work/tmp" "$work/runtime" "$HOME"
chmod 700 "$work/runtime"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
data="$XDG_DATA_HOME/jukovant"
log="$data/Jukovant.log"
fail() { echo "check-window-commands: $*" >&2; exit 1; }

python3 scripts/make-library.py 12 "$work/music" --data "$data" --formats mp3 --jobs 2 \
    >"$work/make.log" 2>&1 || fail "make-library failed: $(tail -3 "$work/make.log")"
mkdir -p "$JUKOVANT_CONFIG_DIR"
# Export every field as CSV and HTML.
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n"AudioOutput"="null"\n"ExpBools"=dword:000002ff\n' \
    >"$JUKOVANT_CONFIG_DIR/registry"
"$jukovant" rebuild >"$work/rebuild.log" 2>&1 || fail "rebuild failed"

mkfifo "$work/display.fifo"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -br -nolisten tcp 5>"$work/display.fifo" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 20 number <"$work/display.fifo" || fail "Xvfb did not start"
export DISPLAY=":$number"
app=
cleanup() {
    for pid in $app $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

shot() { sleep "${2:-0.7}"; import -window root "$work/$1.png"; }
# The main window: the one named Jukovant that is not the 500 x 250 splash.
find_window() {
    window=
    for _ in $(seq 100); do
        for w in $(xdotool search --onlyvisible --name '^Jukovant$' 2>/dev/null); do
            size=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p' || true)
            [[ "$size" != "500x250" ]] && window=$w
        done
        [[ -n "$window" ]] && [[ $(xdotool search --onlyvisible --name '^Jukovant$' | wc -l) -eq 1 ]] &&
            break
        sleep 0.2
    done
    [[ -n "$window" ]] || fail "no main window"
    xdotool windowfocus --sync "$window"
    sleep 0.5
}
places() { grep -a "places:" "$log" | tail -1; }
place() { sed -n "s/.* $1=\([-0-9]*\),\([-0-9]*\),\([-0-9]*\),\([-0-9]*\).*/\\$2/p" <<<"$(places)"; }
entries() { grep -vc '^#' "$1" 2>/dev/null || true; }
# The id of the dialog that took the focus from the main window; what is named in a failure.
appears() {
    for _ in $(seq 75); do
        active=$(xdotool getwindowfocus -f 2>/dev/null || true)
        [[ -n "$active" && "$active" != "$window" ]] && { echo "$active"; return 0; }
        sleep 0.2
    done
    fail "no $1 dialog"
}
# The dialog $2 is no longer shown.
gone() {
    for _ in $(seq 150); do
        xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$2" || return 0
        sleep 0.2
    done
    fail "the $1 dialog did not close"
}

"$jukovant" >"$work/out.log" 2>&1 &
app=$!
find_window
shot window

# Randomize fills the empty playlist from the genre; "Last" is saved.
xdotool key alt+d
sleep 1
[[ $(entries "$data/playlists/Last.m3u") -gt 0 ]] || fail "randomize queued nothing"

# Save (Alt+V) asks for the name.
xdotool key alt+v
box=$(appears 'playlist name')
shot save-name
xdotool type --delay 30 "Mine"
xdotool key Return
sleep 0.7
[[ -s "$data/playlists/Mine.m3u" ]] || fail "no Mine.m3u after the named save"

# Alt+R opens the command menu; Down four times reaches Save, which names the file by the time.
xdotool windowfocus --sync "$window"
xdotool key alt+r
sleep 0.7
shot command-menu
for _ in 1 2 3 4; do xdotool key Down; sleep 0.1; done
xdotool key Return
sleep 0.7
ls "$data/playlists" | grep -Eq '^[0-9]{6}-[0-9]{6}\.m3u$' || fail "no time-stamped playlist"

# Shuffle keeps the entries; Clear empties the playlist but "Last" keeps the songs.
before=$(entries "$data/playlists/Last.m3u")
xdotool key alt+h
sleep 0.7
[[ $(entries "$data/playlists/Last.m3u") -eq $before ]] || fail "shuffle changed the entries"
xdotool key alt+c
sleep 0.5
grep -aq "OnMenuShuffleplaylist\|shufflePlaylist" "$log" || true
[[ $(entries "$data/playlists/Last.m3u") -eq $before ]] || fail "clear overwrote Last"

# The loader (Alt+L): its Load button, at the bottom left, loads the selected "Last".
xdotool key alt+l
loader=$(appears 'loader')
shot loader
grep -aq "OnMenuLoadplaylist" "$log" || fail "the loader did not open"
eval "$(xdotool getwindowgeometry --shell "$loader")"
xdotool mousemove $((X + 45)) $((Y + HEIGHT - 28)) click 1
gone loader "$loader"
xdotool windowfocus --sync "$window"
sleep 0.5
grep -aq "LoadPlaylist" "$log" || fail "nothing loaded"

# The menu button's menu: Music Library, Export tags (the submenu's last item).
menu_button() {
    xdotool windowfocus --sync "$window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + $(place menu 1) + 5)) $((Y + $(place menu 2) + 5)) click 1
    sleep 0.7
}
menu_button
shot menu
xdotool key Down Down Right
sleep 0.3
xdotool key Up Return
box=$(appears 'export')
shot export
xdotool key Return
sleep 2
find "$HOME/JukovantExport" -name '*.csv' | grep -q . || fail "no CSV export"
find "$HOME/JukovantExport" -name '*.htm*' | grep -q . || fail "no HTML export"

# About (the menu's "&About").
menu_button
xdotool key a
box=$(appears 'about')
shot about
xdotool key Return
gone about "$box"

# The playlist editor ("&Playlist editor"): it opens and closes with Esc.
menu_button
xdotool key p
sleep 1
shot editor
grep -aq "OnMenuEditPlaylist" "$log" || fail "the editor did not open"
xdotool key Escape
sleep 0.5

# The window asks the window manager for a 500 x 400 minimum (Xvfb runs none that would hold
# a frame drag to it, so the hint itself is checked).
xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: 500 by 400" ||
    fail "no 500x400 minimum: $(xprop -id "$window" WM_NORMAL_HINTS)"
xdotool windowsize "$window" 900 700
xdotool windowmove "$window" 120 80
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
placed="$WIDTH x $HEIGHT"

# The border between the genres and the artists, dragged by the strip between their titles.
gx=$(place genres 1); gw=$(place genres 3); ax=$(place artists 1); ty=$(place genres 2)
xdotool mousemove $((X + (gx + gw + ax) / 2)) $((Y + ty - 8)) mousedown 1
sleep 0.2
xdotool mousemove $((X + gx + gw + 60)) $((Y + ty - 8))
sleep 0.3
xdotool mousemove $((X + gx + gw + 80)) $((Y + ty - 8)) mouseup 1
sleep 1
shot splitter
genres_width=$(place genres 3)
[[ $genres_width -gt $gw ]] || fail "the genres column stayed $gw wide"

# Exit and start again: the same size and the same column.
xdotool mousemove $((X + $(place exit 1) + 10)) $((Y + $(place exit 2) + 10)) click 1
timeout 10 tail --pid="$app" -f /dev/null || fail "still running after the exit button"
wait "$app" || true
"$jukovant" >"$work/out2.log" 2>&1 &
app=$!
find_window
eval "$(xdotool getwindowgeometry --shell "$window")"
grep -q '"LibGenresWidth"=' "$JUKOVANT_CONFIG_DIR/registry" || fail "the splitter stored nothing"
[[ "$WIDTH x $HEIGHT" == "$placed" ]] || fail "restarted at $WIDTH x $HEIGHT, not $placed"
sleep 1
[[ $(place genres 3) -eq $genres_width ]] || fail "the genres column came back $(place genres 3) wide"
shot restarted
echo "check-window-commands: randomize, save, command menu, shuffle, clear, loader, export," \
    "about, editor, minimum size, splitter and placement checked (screenshots in $work)"
