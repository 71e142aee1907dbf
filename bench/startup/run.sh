#!/usr/bin/env bash
# Exec to the main window shown and painted, and the resident memory 5 s after the start:
# jukovant on a generated library of 20,000 songs (or the count given) beside its floor, a bare
# Qt window showing a list of as many rows through a lazy model; then the same at a made-up
# library of 1,000,000 songs (LARGE, 0 to leave it out) beside the bare list of as many rows.
# All in one run on an Xvfb server of its own. Each program is started once to warm the page
# cache (jukovant's first start also installs the shipped skins), then RUNS (default 5) times;
# the medians are the figures, and the last lines set them side by side. BASELINE may name
# another jukovant (a build of an earlier commit) to measure in the same run, for a before and
# after that share the machine's load.
#   bench/startup/run.sh [WORK_FOLDER] [SONGS]
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(realpath -m "${1:-/tmp/jukovant-startup-bench}")
songs=${2:-20000}
large=${LARGE:-1000000}
runs=${RUNS:-5}
build=${BUILD:-build}
baseline=${BASELINE:+$(realpath "$BASELINE")}
cmake --build "$build" --target jukovant startup-bench bare-list-window library-bench >/dev/null

rm -rf "$work"
mkdir -p "$work/config" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export JUKOVANT_CONFIG_DIR="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY JUKOVANT_TEST_CONTROL JUKOVANT_TEST_CLOCK
# The program keeps its data folder in the settings: each library has a store of its own.
mkdir -p "$work/config-large"
for config in "$work/config" "$work/config-large"; do
    printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n"AudioOutput"="null"\n' \
        >"$config/registry"
done
XDG_DATA_HOME="$work/data" "$build/bench/startup-bench" library "$songs"
if ((large > 0)); then
    # library-bench keeps the data folder it was given in the settings: a store of its own.
    mkdir -p "$work/synth-config"
    JUKOVANT_CONFIG_DIR="$work/synth-config" \
        "$build/bench/library-bench" synth "$work/data-large/jukovant" "$large" >/dev/null
fi

mkfifo "$work/display.fifo"
Xvfb -displayfd 5 -screen 0 1920x1080x24 -br -nolisten tcp 5>"$work/display.fifo" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
read -r -t 30 number <"$work/display.fifo"
export DISPLAY=":$number"

# measure NAME DATA_HOME PROGRAM ARGS...: the runs, and the medians kept in $work/NAME. The
# large library's runs have their own settings store.
measure() {
    local name=$1 data=$2 config=$work/config
    shift 2
    [[ $data != "$work/data-large" ]] || config=$work/config-large
    export XDG_DATA_HOME="$data" JUKOVANT_CONFIG_DIR="$config"
    "$build/bench/startup-bench" time 1 1000 -- "$@" >/dev/null
    "$build/bench/startup-bench" time "$runs" 5000 -- "$@" |
        tee "$work/$name.out"
    sed -n 's/.*median: shown after *\([0-9.]*\) ms, painted after *\([0-9.]*\) ms, resident *\([0-9.]*\) MiB/\1 \2 \3/p' \
        "$work/$name.out" >"$work/$name"
}

echo "== bare Qt window, a lazy list of $songs rows"
measure bare "$work/data" "$build/bench/bare-list-window" "$songs"
if [[ -n $baseline ]]; then
    echo "== baseline $baseline, a library of $songs songs"
    measure baseline "$work/data" "$baseline"
fi
echo "== jukovant, a library of $songs songs"
measure jukovant "$work/data" "$build/player/jukovant"
if ((large > 0)); then
    echo "== bare Qt window, a lazy list of $large rows"
    measure bare-large "$work/data" "$build/bench/bare-list-window" "$large"
    if [[ -n $baseline ]]; then
        echo "== baseline $baseline, a made-up library of $large songs"
        measure baseline-large "$work/data-large" "$baseline"
    fi
    echo "== jukovant, a made-up library of $large songs"
    measure jukovant-large "$work/data-large" "$build/player/jukovant"
fi

# compare NAME FLOOR SONGS [SMALLER]: one program's medians beside its floor's; with the
# medians at fewer songs, the memory a song.
compare() {
    local _ jp jm bp bm sp sm
    read -r _ jp jm <"$work/$1"
    read -r _ bp bm <"$work/$2"
    awk -v what="$1" -v n="$3" -v bp="$bp" -v bm="$bm" -v jp="$jp" -v jm="$jm" 'BEGIN {
        printf "  %-15s %7d songs: painted after %7.1f ms = %.2f x the bare list (%.1f ms);" \
            " resident %6.1f MiB (bare list %.1f MiB)\n", what, n, jp, jp / bp, bp, jm, bm }'
    if [[ -n ${4:-} ]]; then
        read -r _ sp sm <"$work/$4"
        awk -v n="$3" -v s="$songs" -v jm="$jm" -v sm="$sm" 'BEGIN {
            printf "  %-15s memory a song: %.2f KiB in all, %.2f KiB for each song past %d\n",
                "", jm * 1024 / n, (jm - sm) * 1024 / (n - s), s }'
    fi
}
echo "== side by side (medians)"
names=(jukovant)
[[ -z $baseline ]] || names=(baseline jukovant)
for name in "${names[@]}"; do
    compare "$name" bare "$songs"
    ((large == 0)) || compare "$name-large" bare-large "$large" "$name"
done
