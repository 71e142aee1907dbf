#!/usr/bin/env bash
# How soon the main window takes input after a Complete Rebuild of 20,000 mp3 files (or the
# count given), run from the window's menu on an Xvfb server of its own: from the log line that
# ends the scan's work to the answer of the test control's sync (see measure.py), RUNS times
# (default 3). The generated music is kept in the work folder for the next run.
#   bench/rebuild-input/run.sh [WORK_FOLDER] [FILES]
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(realpath -m "${1:-/tmp/jukovant-rebuild-input-bench}")
count=${2:-20000}
runs=${RUNS:-3}
build=${BUILD:-build}
cmake --build "$build" --target jukovant >/dev/null

mkdir -p "$work"
if [[ ! -f "$work/music/manifest.tsv" ]] || [[ $(wc -l <"$work/music/manifest.tsv") -ne $count ]]; then
    rm -rf "$work/music"
    echo "== generating $count mp3 files"
    python3 scripts/make-library.py "$count" "$work/music" --formats mp3 >/dev/null
fi

name=rebuild-input-bench
source scripts/xvfb-window.sh
rm -rf "$work/config" "$work/data" "$work/home" "$work/tmp" "$work/runtime" "$work"/*.fifo
jukovant=$(realpath "$build/player/jukovant")
export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$work/tmp" "$work/runtime" "$HOME" "$JUKOVANT_CONFIG_DIR"
chmod 700 "$work/runtime"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY JUKOVANT_TEST_CLOCK
data="$XDG_DATA_HOME/jukovant"
log="$data/Jukovant.log"
app='' xvfb_pid='' xvfb_display='' emulator_pid='' extra_pids=''
trap xvfb_cleanup EXIT
mkdir -p "$data"
# The music folder and its excluded folder, in the data folder's own lists.
python3 - "$work/music" "$data" <<'PY'
import importlib.machinery, os, sys
maker = importlib.machinery.SourceFileLoader("make_library", "scripts/make-library.py").load_module()
music, data = sys.argv[1], sys.argv[2]
open(os.path.join(data, "Jukovant.jvdirs"), "wb").write(maker.archive([music]))
open(os.path.join(data, "Jukovant.jvexs"), "wb").write(maker.archive([os.path.join(music, "Excluded")]))
PY
mkfifo "$work/control.fifo"
export JUKOVANT_TEST_CONTROL="$work/control.fifo"
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n"AudioOutput"="null"\n"Logging"=dword:00000001\n' \
    >"$JUKOVANT_CONFIG_DIR/registry"
"$jukovant" rebuild >"$work/rebuild.log" 2>&1 || fail "the first rebuild failed"
xvfb_start

echo "== Complete Rebuild of $count files from the window: end of the work to input taken"
for run in $(seq "$runs"); do
    start_app "run$run"
    menu_button
    submenu Down Down Right
    mark_log
    xdotool key Down Down Return
    # The question before a Complete Rebuild; Return answers OK.
    appears "rebuild question" >/dev/null
    offset=$(stat -c %s "$log")
    xdotool key Return
    ms=$(python3 bench/rebuild-input/measure.py "$log" "$JUKOVANT_TEST_CONTROL" "$offset" 1)
    echo "  run $run: input taken ${ms} ms after the work ended"
    summary() { xdotool search --onlyvisible --name 'Search Results$' >/dev/null 2>&1; }
    expect "no scan summary" summary
    xdotool key Return
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=
done
