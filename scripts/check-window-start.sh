#!/usr/bin/env bash
# Starts jukovant on its own Xvfb server with a small generated library and checks what a person
# would see and do: the splash cut to its shape, then the main window in the JVClassic skin with
# the four library lists filled; keys and clicks that move through the lists, a double-click
# that queues a song, Alt+P that plays it (audio output null) with the position advancing,
# Alt+S that stops, the search row narrowing the library, a second start that finds the first
# running, and closing that writes playlists/Last.m3u and the window's placement.
# Usage: scripts/check-window-start.sh [JUKOVANT [WORK_FOLDER]]   (screenshots land there)
set -euo pipefail
cd "$(dirname "$0")/.."
jukovant=$(realpath "${1:-build/player/jukovant}")
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(realpath "$work")
export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/data"
# The single-instance lock files of this run live here, so that another jukovant on the
# machine (a person's, or another check) is not taken for the first instance.
mkdir -p "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
data="$XDG_DATA_HOME/jukovant"
log="$data/Jukovant.log"
fail() { echo "check-window-start: $*" >&2; exit 1; }

# The library: a few generated songs and one of 30 seconds that the search can find alone.
python3 scripts/make-library.py 8 "$work/music" --data "$data" --formats mp3 --jobs 2 \
    >"$work/make.log" 2>&1 || fail "make-library failed: $(tail -3 "$work/make.log")"
mkdir -p "$work/music/Zydeco/Longplay Band/Longplay Album"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=30" -ar 8000 -c:a libmp3lame \
    -b:a 8k -metadata title="Longplay Tune" -metadata artist="Longplay Band" \
    -metadata album="Longplay Album" -metadata genre="Zydeco" \
    "$work/music/Zydeco/Longplay Band/Longplay Album/01 Longplay Tune.mp3"
mkdir -p "$JUKOVANT_CONFIG_DIR"
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n"AudioOutput"="null"\n' \
    >"$JUKOVANT_CONFIG_DIR/registry"
"$jukovant" rebuild >"$work/rebuild.log" 2>&1 || fail "rebuild failed"

# A server of our own on the first free display number; -br gives a black desktop.
mkfifo "$work/display.fifo"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -br -nolisten tcp 5>"$work/display.fifo" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 20 number <"$work/display.fifo" || fail "Xvfb did not start"
export DISPLAY=":$number"
app=
second=
cleanup() {
    for pid in $second $app $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

"$jukovant" >"$work/out.log" 2>&1 &
app=$!

pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
shot() { sleep "${2:-0.5}"; import -window root "$work/$1.png"; }
# Waits (up to about 10 s) for a line of the program's log that matches the pattern.
wait_log() {
    for _ in $(seq 50); do
        grep -aq "$1" "$log" && return 0
        sleep 0.2
    done
    return 1
}
# Takes the screenshot again (for up to about 10 s) until the pixel at x, y has the colour.
shot_until() {
    for _ in $(seq 20); do
        shot "$1"
        [[ "$(pixel "$work/$1.png" "$2" "$3")" == "$4" ]] && return 0
    done
    return 1
}

# The splash: 500 x 250, centred on the 1280 x 1024 screen at (390, 387).
timeout 15 xdotool search --sync --onlyvisible --name '^Jukovant$' >/dev/null || fail "no splash"
sleep 0.3
shot splash 0
[[ "$(pixel "$work/splash.png" 391 388)" == "0,0,0" ]] || fail "splash corner is not the desktop"
middle=$(pixel "$work/splash.png" 640 512)
[[ "$middle" != "0,0,0" && "$middle" != "255,0,0" ]] || fail "splash middle is $middle"

# The main window: the last window named Jukovant once the splash is gone.
window=
for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name '^Jukovant$' 2>/dev/null); do
        # The splash may go between the search and this question.
        size=$( (xdotool getwindowgeometry "$w" 2>/dev/null || true) | sed -n 's/.*Geometry: //p')
        [[ -n "$size" ]] || continue
        [[ "$size" != "500x250" ]] && window=$w
    done
    [[ -n "$window" ]] && [[ $(xdotool search --onlyvisible --name '^Jukovant$' | wc -l) -eq 1 ]] &&
        break
    sleep 0.2
done
[[ -n "$window" ]] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$window")"
wx=$X
wy=$Y
xdotool windowfocus --sync "$window"
places=$(grep -a "places:" "$log" | tail -1)
place() { sed -n "s/.* $1=\([-0-9]*\),\([-0-9]*\),\([-0-9]*\),\([-0-9]*\).*/\\$2/p" <<<"$places"; }
row=$(sed -n 's/.* row=\([0-9]*\).*/\1/p' <<<"$places")
# The screen point of row r of a list, a little in from its left edge.
at() { echo "$((wx + $(place "$1" 1) + 30)) $((wy + $(place "$1" 2) + row * $2 + row / 2))"; }
shot window 1

# The JVClassic look: the dark panel between the lists and the orange selected genre, which has
# the focus; the other three lists show their first row selected in the unfocused colour.
orange="255,176,0"
read -r gx gy <<<"$(at genres 0)"
shot_until window "$gx" "$gy" "$orange" || fail "genre row 0 not selected"
for list in artists albums songs; do
    read -r x y <<<"$(at $list 0)"
    [[ "$(pixel "$work/window.png" "$x" "$y")" == "52,61,74" ]] || fail "$list row 0 not filled"
done

# Down moves the genre selection; a click moves the focus to the artists.
xdotool key Down
read -r x y <<<"$(at genres 1)"
shot_until down "$x" "$y" "$orange" || fail "Down did not move the genre"
read -r x y <<<"$(at artists 0)"
xdotool mousemove "$x" "$y" click 1
shot_until click "$x" "$y" "$orange" || fail "the click did not select"

# The search row (Ctrl+F until the menus come) narrows the library to the long song.
xdotool key ctrl+f
sleep 0.3
xdotool type --delay 30 "Longplay"
xdotool key Return
shot search
wait_log "search: 1 song found with 'Longplay' " || fail "search did not find one song"

# A double-click on the (only) song queues it; Alt+P plays it.
for _ in 1 2 3; do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    places=$(grep -a "places:" "$log" | tail -1)
    read -r x y <<<"$(at songs 0)"
    xdotool mousemove "$x" $((y + 40)) click --repeat 2 --delay 60 1
    sleep 0.5
    grep -aq "Longplay Tune" "$data/playlists/Last.m3u" 2>/dev/null && break
done
grep -aq "Longplay Tune" "$data/playlists/Last.m3u" || fail "the double-click queued nothing"
xdotool key Escape  # swallowed: the window stays
xdotool key alt+p
wait_log "InputOpen:.*Longplay Tune" || fail "no InputOpen in the log"
shot playing1 0.5
read -r px py pw ph <<<"$(place position 1) $(place position 2) $(place position 3) $(place position 4)"
crop() { convert "$work/$1.png" -crop "${pw}x${ph}+$((wx + px))+$((wy + py))" +repage "$work/$1-position.png"; }
crop playing1
# The position text changes once a second; a loaded machine may take longer to start playing.
advanced=
for _ in $(seq 10); do
    shot playing2 1
    crop playing2
    if [[ "$(compare -metric AE "$work/playing1-position.png" "$work/playing2-position.png" null: 2>&1 || true)" != "0" ]]; then
        advanced=1
        break
    fi
done
[[ -n "$advanced" ]] || fail "the position text did not advance"
xdotool key alt+s
wait_log "OnMenuStop" || fail "Alt+S did not stop"
kill -0 "$app" || fail "the window closed (Esc?)"

# A second start finds the first running and asks; Esc (Cancel) ends it with 0.
"$jukovant" >"$work/second.log" 2>&1 &
second=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Jukovant Jukovant$' >/dev/null ||
    fail "no already-running box"
shot second 0.3
box=$(xdotool search --onlyvisible --name '^Jukovant Jukovant$' | head -1)
xdotool windowfocus --sync "$box"
xdotool key Escape
status=0
timeout 10 tail --pid="$second" -f /dev/null || fail "the second start did not end"
wait "$second" || status=$?
second=
[[ $status -eq 0 ]] || fail "the second start ended with $status"

# Closing: the exit button. Last.m3u and the placement are written.
xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + $(place exit 1) + 10)) $((Y + $(place exit 2) + 10)) click 1
timeout 10 tail --pid="$app" -f /dev/null || fail "still running after the exit button"
status=0
wait "$app" || status=$?
app=
[[ $status -eq 0 ]] || fail "exit status $status"
[[ -s "$data/playlists/Last.m3u" ]] || fail "no Last.m3u"
grep -q '"TopLeftx"=dword:' "$JUKOVANT_CONFIG_DIR/registry" || fail "no placement in the registry"
echo "check-window-start: window, lists, keys, queue, play, search, second start and close" \
    "checked (screenshots in $work)"
