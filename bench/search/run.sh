#!/usr/bin/env bash
# Search at scale: `library-bench synth` makes libraries of 100,000 and 1,000,000 made-up songs
# (or the counts given; each is kept for the next run), then search-bench times, for a table
# of searches on each, Enter to the lists painted beside the library's search alone, the way
# searches went before, and a floor: a plain substring scan of folded texts. Offscreen unless
# DISPLAY is set; RUNS (default 5) runs of each figure.
#   bench/search/run.sh [WORK_FOLDER] [SONGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(realpath -m "${1:-/tmp/jukovant-search-bench}")
shift $(($# > 0 ? 1 : 0))
counts=("$@")
((${#counts[@]} > 0)) || counts=(100000 1000000)
build=${BUILD:-build}
cmake --build "$build" --target library-bench search-bench >/dev/null
for count in "${counts[@]}"; do
    dir="$work/$count"
    mkdir -p "$dir/config" "$dir/data/jukovant"
    export JUKOVANT_CONFIG_DIR="$dir/config" XDG_DATA_HOME="$dir/data"
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\r\n"Logging"=dword:00000000\r\n"AudioOutput"="null"\r\n' \
        >"$dir/config/registry"
    if [[ "$(cat "$dir/songs" 2>/dev/null)" != "$count" ]]; then
        rm -f "$dir/data/jukovant/Jukovant."*
        "$build/bench/library-bench" synth "$dir/data/jukovant" "$count" >/dev/null
        echo "$count" >"$dir/songs"
    fi
    echo "== $count songs"
    "$build/bench/search-bench" "$dir" 2>/dev/null
done
