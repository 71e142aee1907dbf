#!/usr/bin/env bash
# The library benchmark: a full `jukovant rebuild` of a generated library (20,000 files in
# the four formats unless told otherwise), then where its time goes, then a load of the
# database as a start does it. Figures are of a warm page cache.
#
#   bench/library-rebuild/run.sh [WORK_FOLDER] [FILES]
#
# FORMATS (default mp3,ogg,flac,wma) chooses the formats made, e.g. FORMATS=ogg,flac for a
# library that the tag library of this build reads whole.
# WORK_FOLDER (default /tmp/jukovant-bench) holds the music, the data folders, the settings
# and the logs; the generated music is kept for the next run. Set BUILD to use another build
# folder than build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh --bench >/dev/null
work=$(realpath -m "${1:-/tmp/jukovant-bench}")
count=${2:-20000}
build=${BUILD:-build}
formats=${FORMATS:-mp3,ogg,flac,wma}

cmake --build "$build" --target jukovant library-bench >/dev/null
mkdir -p "$work"
if [[ ! -f "$work/music/manifest.tsv" ]] || [[ $(wc -l <"$work/music/manifest.tsv") -ne $count ]] ||
    [[ "$(cat "$work/formats" 2>/dev/null)" != "$formats" ]]; then
    rm -rf "$work/music" "$work/data"
    echo "== generating $count files ($formats)"
    /usr/bin/time -f "   %e s" scripts/make-library.py "$count" "$work/music" --data "$work/data" \
        --formats "$formats"
    echo "$formats" >"$work/formats"
fi
export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/xdg"
mkdir -p "$work/xdg/jukovant"
echo "== $(find "$work/music" -type f ! -name manifest.tsv | wc -l) files," \
    "$(du -sh "$work/music" | cut -f1) of music"

rebuild() {
    rm -f "$work/data/Jukovant.RebuildDb.log"
    # Read the whole tree once so that every run sees the same warm cache.
    find "$work/music" -type f -exec cat {} + >/dev/null
    /usr/bin/time -f "   wall %e s, user %U s, system %S s, peak memory %M kB" \
        "$build/player/jukovant" rebuild "dir=$work/data"
    echo "   $(grep -c . "$work/data/Jukovant.RebuildDb.log") log lines;" \
        "$(grep -o '[0-9]* new files added' "$work/data/Jukovant.RebuildDb.log")"
}

# The settings store holds only the Logging value (and what the runs add to it).
logging() {
    mkdir -p "$work/config"
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\r\n"Logging"=dword:%08x\r\n' \
        "$1" >"$work/config/registry"
}

logging 1
echo "== jukovant rebuild, trace logging on (the default)"
rebuild
logging 0
echo "== jukovant rebuild, trace logging off"
rebuild
ls -l "$work/data" | awk '/Jukovant.jv/ {printf "   %-22s %10d bytes\n", $9, $5}'

echo "== where the time goes (each step alone, trace logging off)"
rm -rf "$work/data-phases"
mkdir -p "$work/data-phases"
"$build/bench/library-bench" phases "$work/music" "$work/data-phases" | sed 's/^/   /'

echo "== the Complete Rebuild alone, tags read on 1 thread and on one per core"
for threads in 1 0; do
    rm -rf "$work/data-threads"
    mkdir -p "$work/data-threads"
    "$build/bench/library-bench" rebuild "$work/music" "$work/data-threads" "$threads" |
        sed 's/^/   /'
done

echo "== loading the database (as a start does)"
"$build/bench/library-bench" load "$work/data" | sed 's/^/   /'

echo "== \"Search for new/modified files\" with nothing changed, beside the walk alone"
"$build/bench/library-bench" newscan "$work/music" "$work/data" | sed 's/^/   /'

echo "== a database of 100,000 made-up songs: load, search, the four lists"
rm -rf "$work/data-100k"
mkdir -p "$work/data-100k"
"$build/bench/library-bench" synth "$work/data-100k" 100000 | sed 's/^/   /'
"$build/bench/library-bench" load "$work/data-100k" | sed 's/^/   /'
"$build/bench/library-bench" query "$work/data-100k" | sed 's/^/   /'
