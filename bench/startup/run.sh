#!/usr/bin/env bash
# Exec to the main window shown and painted, and the resident memory 5 s after the start:
# jukovant on a generated library of 20,000 songs (or the count given) beside its floor, a bare
# Qt window showing a list of as many rows through a lazy model; then the same at a made-up
# library of 1,000,000 songs (LARGE, 0 to leave it out) beside the bare list of as many rows.
# All in one run on an Xvfb server of its own. Each program is started once to warm the page
# cache (jukovant's first start also installs the shipped skins), then RUNS (default 5) rounds
# in which each starts once in turn; the medians are the figures, and the last lines set them
# side by side. BASELINE may name another jukovant (a build of an earlier commit) to measure in
# the same run, for a before and after that share the machine's load.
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

# one NAME [MEMORY_MS]: one start of the program NAME stands for, its line printed. The large
# library's runs have their own settings store.
one() {
    local data=$work/data config=$work/config
    local -a program
    case $1 in
        bare) program=("$build/bench/bare-list-window" "$songs") ;;
        bare-large) program=("$build/bench/bare-list-window" "$large") ;;
        baseline | baseline-large) program=("$baseline") ;;
        jukovant | jukovant-large) program=("$build/player/jukovant") ;;
    esac
    if [[ $1 == *-large && $1 != bare-large ]]; then
        data=$work/data-large config=$work/config-large
    fi
    XDG_DATA_HOME="$data" JUKOVANT_CONFIG_DIR="$config" \
        "$build/bench/startup-bench" time 1 "${2:-5000}" -- "${program[@]}" |
        sed -n 's/^ *run 1: //p'
}

# median: the middle of the numbers read, one a line (of the middle two for an even count).
median() {
    sort -n | awk '{ v[NR] = $1 }
        END { h = int(NR / 2); print NR % 2 ? v[h + 1] : (v[h] + v[h + 1]) / 2 }'
}

# measure NAME...: each program started once to warm the page cache, then RUNS rounds in which
# each starts once in turn, so that a change in the machine's load in the course of the run
# falls on all of them alike (a whole block of one program's runs after another's gave their
# ratio the drift between the blocks). The medians are kept in $work/NAME.
measure() {
    local name run
    for name; do
        one "$name" 1000 >/dev/null
        : >"$work/$name.out"
    done
    for ((run = 1; run <= runs; run++)); do
        for name; do
            one "$name" | tee -a "$work/$name.out" | sed "s/^/  $name, run $run: /"
        done
    done
    for name; do
        local shown painted resident
        shown=$(sed -n 's/.*shown after *\([0-9.]*\) ms.*/\1/p' "$work/$name.out" | median)
        painted=$(sed -n 's/.*painted after *\([0-9.]*\) ms.*/\1/p' "$work/$name.out" | median)
        resident=$(sed -n 's/.*resident *\([0-9.]*\) MiB.*/\1/p' "$work/$name.out" | median)
        echo "$shown $painted $resident" >"$work/$name"
        printf '  %s median: shown after %7.1f ms, painted after %7.1f ms, resident %6.1f MiB\n' \
            "$name" "$shown" "$painted" "$resident"
    done
}

names=(jukovant)
[[ -z $baseline ]] || names=(baseline jukovant)
echo "== bare Qt window, a lazy list of $songs rows, beside jukovant on a library of $songs songs" \
    "${baseline:+(and the baseline $baseline)}"
measure bare "${names[@]}"
if ((large > 0)); then
    echo "== bare Qt window, a lazy list of $large rows, beside jukovant on a made-up library of" \
        "$large songs"
    measure bare-large "${names[@]/%/-large}"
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
for name in "${names[@]}"; do
    compare "$name" bare "$songs"
    ((large == 0)) || compare "$name-large" bare-large "$large" "$name"
done
