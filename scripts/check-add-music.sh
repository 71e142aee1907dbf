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

start_app out
lists_empty "before any folder"
# The status line's text comes with the end of the start-up, just after the splash goes.
status_says() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [[ $(import -window root -crop "$(place status 3)x$(place status 4)+$((X + $(place status 1)))+$((Y + $(place status 2)))" \
        -format %k info:) -gt 2 ]]
}
expect "the status line says nothing on a first start" status_says
shot first-start

# Music Library, Add music to Library: the chooser, the folder, OK.
menu_button
submenu Down Right
press "$window" Return
chooser=$(appears 'folder chooser')
shot chooser-open
choose_folder "$chooser" "$work/music"
shot chooser-picked
# The progress dialog is up only while the scan lasts, which may be a moment: the log says
# that it ran, and a watcher takes its picture when it sees it.
progress_shown() {
    xdotool search --onlyvisible --name '^(Searching folders|Adding music)' >/dev/null 2>&1 &&
        import -window root "$work/progress.png"
}
(
    for _ in $(seq 1200); do
        progress_shown && exit 0
        sleep 0.05
    done
) &
watcher=$!
extra_pids="$extra_pids $watcher"
press "$chooser" Return
gone 'folder chooser' "$chooser"
wait_log "mdb::scanDirectories end" || fail "the scan did not end"
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true
grep -aq "CProgressDlg::DoModal begin" "$log" || fail "the scan ran without a progress dialog"
# The summary box, once the progress dialog has given way to it.
close_scan_summary
shot added
expect "the lists are still empty after adding the music folder" lists_filled
grep -aq "$work/music" "$data/Jukovant.jvdirs" 2>/dev/null ||
    fail "the music folder was not stored: $(cat "$data/Jukovant.jvdirs" 2>/dev/null)"

# A second start finds the library as it was left.
exit_app
start_app again
shot restarted
expect "the lists are empty after a restart" lists_filled
echo "$name: first start, add music through the chooser, progress, summary, lists filled," \
    "kept over a restart (screenshots in $work)"
