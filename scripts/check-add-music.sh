#!/usr/bin/env bash
# A person's first start, from outside on an Xvfb server of its own: with no music folder the
# lists are empty and the status line says where music is added; the menu button's Music
# Library, "Add music to Library" opens the folder chooser, the generated music folder is
# picked with the keyboard, the scan runs under its progress dialog, its summary is shown, the
# lists fill, and after a restart the folder and the library are still there.
# Usage: scripts/check-add-music.sh [JUKOVANT [WORK_FOLDER]]   (screenshots land there)
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-add-music
source scripts/xvfb-window.sh
xvfb_setup --no-folders "${1:-build/player/jukovant}" "${2:-}" 1500 '"Logging"=dword:00000001\n'
xvfb_start

lists_filled() {
    for list in genres artists albums songs; do
        [[ $(colours "$list") -gt 2 ]] || fail "the $list list is empty $1"
    done
}

start_app out
for list in genres artists albums songs; do
    [[ $(colours "$list") -le 2 ]] || fail "the $list list shows something before any folder"
done
# The status line's text comes with the end of the start-up, just after the splash goes.
status_colours() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "$(place status 3)x$(place status 4)+$((X + $(place status 1)))+$((Y + $(place status 2)))" \
        -format %k info:
}
for _ in $(seq 25); do
    [[ $(status_colours) -gt 2 ]] && break
    sleep 0.2
done
[[ $(status_colours) -gt 2 ]] || fail "the status line says nothing on a first start"
shot first-start

# Music Library, Add music to Library: the chooser, the folder, OK.
menu_button
xdotool key Down Down Right
sleep 0.3
xdotool key Return
chooser=$(appears 'folder chooser')
shot chooser-open
choose_folder "$chooser" "$work/music"
shot chooser-picked
# The progress dialog is up only while the scan lasts: a watcher notes it and takes its
# picture.
(
    for _ in $(seq 600); do
        if xdotool search --onlyvisible --name '^(Searching folders|Adding music)' >/dev/null 2>&1; then
            import -window root "$work/progress.png"
            exit 0
        fi
        sleep 0.05
    done
) &
watcher=$!
extra_pids="$extra_pids $watcher"
xdotool key Return
gone 'folder chooser' "$chooser"
wait_log "mdb::scanDirectories end" 75 || fail "the scan did not end"
wait "$watcher" 2>/dev/null || true
[[ -s "$work/progress.png" ]] || fail "the scan ran without a progress dialog"
# The summary box, once the progress dialog has given way to it.
summary=
for _ in $(seq 75); do
    summary=$(xdotool search --onlyvisible --name 'Search Results$' 2>/dev/null | head -1 || true)
    [[ -n $summary ]] && break
    sleep 0.2
done
[[ -n $summary ]] || fail "no scan summary"
xdotool windowfocus --sync "$summary"
shot scan-summary
xdotool key Return
gone 'scan summary' "$summary"
find_window
shot added 1.5
lists_filled "after adding the music folder"
grep -aq "$work/music" "$data/Jukovant.jvdirs" 2>/dev/null ||
    fail "the music folder was not stored: $(cat "$data/Jukovant.jvdirs" 2>/dev/null)"

# A second start finds the library as it was left.
exit_app
start_app again
shot restarted 1.5
lists_filled "after a restart"
echo "$name: first start, add music through the chooser, progress, summary, lists filled," \
    "kept over a restart (screenshots in $work)"
