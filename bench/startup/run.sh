#!/usr/bin/env bash
# Exec to the main window shown and painted, and the resident memory 5 s after the start:
# jukovant on a generated library of 20,000 songs (or the count given) beside its floor, a bare
# Qt window showing a list of as many rows through a lazy model; then the same at a made-up
# library of 1,000,000 songs (LARGE, 0 to leave it out) beside the bare list of as many rows.
# All in one run on an Xvfb server of its own. Each program is started once to warm the page
# cache (jukovant's first start also installs the shipped skins), then RUNS (default 5) times;
# the medians are the figures, and the last lines set them side by side.
#   bench/startup/run.sh [WORK_FOLDER] [SONGS]
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(realpath -m "${1:-/tmp/jukovant-startup-bench}")
songs=${2:-20000}
large=${LARGE:-1000000}
runs=${RUNS:-5}
build=${BUILD:-build}
cmake --build "$build" --target jukovant startup-bench bare-list-window library-bench >/dev/null

rm -rf "$work"
mkdir -p "$work/config" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export JUKOVANT_CONFIG_DIR="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY JUKOVANT_TEST_CONTROL JUKOVANT_TEST_CLOCK
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n"AudioOutput"="null"\n' \
    >"$JUKOVANT_CONFIG_DIR/registry"
XDG_DATA_HOME="$work/data" "$build/bench/startup-bench" library "$songs"
if ((large > 0)); then
    "$build/bench/library-bench" synth "$work/data-large/jukovant" "$large" >/dev/null
fi

mkfifo "$work/display.fifo"
Xvfb -displayfd 5 -screen 0 1920x1080x24 -br -nolisten tcp 5>"$work/display.fifo" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
read -r -t 30 number <"$work/display.fifo"
export DISPLAY=":$number"

# measure NAME DATA_HOME PROGRAM ARGS...: the runs, and the medians kept in $work/NAME.
measure() {
    local name=$1 data=$2
    shift 2
    XDG_DATA_HOME="$data" "$build/bench/startup-bench" time 1 1000 -- "$@" >/dev/null
    XDG_DATA_HOME="$data" "$build/bench/startup-bench" time "$runs" 5000 -- "$@" |
        tee "$work/$name.out"
    sed -n 's/.*median: shown after *\([0-9.]*\) ms, painted after *\([0-9.]*\) ms, resident *\([0-9.]*\) MiB/\1 \2 \3/p' \
        "$work/$name.out" >"$work/$name"
}

echo "== bare Qt window, a lazy list of $songs rows"
measure bare "$work/data" "$build/bench/bare-list-window" "$songs"
echo "== jukovant, a library of $songs songs"
measure jukovant "$work/data" "$build/player/jukovant"
if ((large > 0)); then
    echo "== bare Qt window, a lazy list of $large rows"
    measure bare-large "$work/data" "$build/bench/bare-list-window" "$large"
    echo "== jukovant, a made-up library of $large songs"
    measure jukovant-large "$work/data-large" "$build/player/jukovant"
fi

echo "== side by side (medians)"
read -r _ bp bm <"$work/bare"
read -r _ jp jm <"$work/jukovant"
awk -v n="$songs" -v bp="$bp" -v bm="$bm" -v jp="$jp" -v jm="$jm" 'BEGIN {
    printf "  %d songs: painted after %.1f ms = %.2f x the bare list (%.1f ms); resident %.1f MiB (bare list %.1f MiB)\n",
        n, jp, jp / bp, bp, jm, bm }'
if ((large > 0)); then
    read -r _ lbp lbm <"$work/bare-large"
    read -r _ ljp ljm <"$work/jukovant-large"
    awk -v n="$large" -v bp="$lbp" -v bm="$lbm" -v jp="$ljp" -v jm="$ljm" -v sm="$jm" -v s="$songs" 'BEGIN {
        printf "  %d songs: painted after %.1f ms = %.2f x the bare list (%.1f ms); resident %.1f MiB (bare list %.1f MiB)\n",
            n, jp, jp / bp, bp, jm, bm
        printf "  memory a song: %.2f KiB in all, %.2f KiB for each song past %d\n",
            jm * 1024 / n, (jm - sm) * 1024 / (n - s), s }'
fi
