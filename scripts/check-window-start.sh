#!/usr/bin/env bash
# Starts jukovant on its own Xvfb server with a small generated library and checks what a person
# would see and do: the splash while it starts, then the main window in the JVClassic skin with
# the four library lists filled; keys and clicks that move through the lists, a double-click
# that queues a song, Alt+P that plays it (audio output null) with the position advancing,
# Alt+S that stops, the search row narrowing the library, a second start that finds the first
# running, and closing that writes playlists/Last.m3u and the window's placement.
# Usage: scripts/check-window-start.sh [JUKOVANT [WORK_FOLDER]]   (screenshots land there)
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-window-start
source scripts/xvfb-window.sh

# The library: a few generated songs and one of 30 seconds that the search can find alone.
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 8
mkdir -p "$work/music/Zydeco/Longplay Band/Longplay Album"
sine_song 30 "$work/music/Zydeco/Longplay Band/Longplay Album/01 Longplay Tune.mp3" \
    -metadata title="Longplay Tune" -metadata artist="Longplay Band" \
    -metadata album="Longplay Album" -metadata genre="Zydeco"
xvfb_rebuild
xvfb_start
# The position display's refresh runs on the program's clock, which this check steps.
manual_clock
launch_app out

pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
# shot_until NAME X Y COLOUR: takes the screenshot again until the pixel at x, y has the colour.
shows() {
    import -window root "$work/$1.png"
    [[ "$(pixel "$work/$1.png" "$2" "$3")" == "$4" ]]
}
shot_until() { until_true shows "$@"; }

# The splash stands while the start-up runs and goes when the main window is ready, which may
# be quicker than a screenshot: its shown and closed lines come in that order. Its picture and
# shape are checked off-screen (CSplashDlgTest).
wait_log "Splash: closed" || fail "the splash did not close"
splash_order=$(grep -aoE "Splash: (shown|closed)" "$log" | tr '\n' '/')
[[ $splash_order == "Splash: shown/Splash: closed/" ]] ||
    fail "the splash was not shown and then closed once: $splash_order"

# The main window, once the splash is gone.
find_window
eval "$(xdotool getwindowgeometry --shell "$window")"
wx=$X
wy=$Y
# The screen point of row r of a list, a little in from its left edge.
at() { row_point "$1" "$2" 30; }
shot window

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
press "$window" Down
read -r x y <<<"$(at genres 1)"
shot_until down "$x" "$y" "$orange" || fail "Down did not move the genre"
click_row artists 0
read -r x y <<<"$(at artists 0)"
shot_until click "$x" "$y" "$orange" || fail "the click did not select"

# The search row (Ctrl+F until the menus come) narrows the library to the long song.
search_library "Longplay" "1 song"
shot search

# A double-click on the (only) song queues it; Alt+P plays it.
queue_first_song "Longplay Tune" 40
press "$window" Escape  # swallowed: the window stays
press "$window" alt+p
wait_log "InputOpen:.*Longplay Tune" || fail "no InputOpen in the log"
caught_up
shot playing1
read -r px py pw ph <<<"$(place position 1) $(place position 2) $(place position 3) $(place position 4)"
crop() { convert "$work/$1.png" -crop "${pw}x${ph}+$((wx + px))+$((wy + py))" +repage "$work/$1-position.png"; }
crop playing1
# The position text is refreshed each second of the program's clock from where the player is;
# the player itself plays in real time, and a loaded machine may take longer to start it.
advanced() {
    clock_step 1000
    shot playing2
    crop playing2
    [[ "$(compare -metric AE "$work/playing1-position.png" "$work/playing2-position.png" null: 2>&1 || true)" != "0" ]]
}
expect "the position text did not advance" advanced
press "$window" alt+s
wait_log "OnMenuStop" || fail "Alt+S did not stop"
kill -0 "$app" || fail "the window closed (Esc?)"

# A second start finds the first running and asks; Esc (Cancel) ends it with 0.
# (The test control is the first one's.)
env -u JUKOVANT_TEST_CONTROL -u JUKOVANT_TEST_CLOCK "$jukovant" >"$work/second.log" 2>&1 &
second=$!
extra_pids=$second
timeout "$wait_seconds" xdotool search --sync --onlyvisible --name '^Jukovant Jukovant$' >/dev/null ||
    fail "no already-running box"
import -window root "$work/second.png"
box=$(xdotool search --onlyvisible --name '^Jukovant Jukovant$' | head -1)
press "$box" Escape
status=0
timeout "$wait_seconds" tail --pid="$second" -f /dev/null || fail "the second start did not end"
wait "$second" || status=$?
extra_pids=
[[ $status -eq 0 ]] || fail "the second start ended with $status"

# Closing: the exit button. Last.m3u and the placement are written.
exit_app
[[ $app_status -eq 0 ]] || fail "exit status $app_status"
[[ -s "$data/playlists/Last.m3u" ]] || fail "no Last.m3u"
grep -q '"TopLeftx"=dword:' "$JUKOVANT_CONFIG_DIR/registry" || fail "no placement in the registry"
echo "$name: window, lists, keys, queue, play, search, second start and close" \
    "checked (screenshots in $work)"
