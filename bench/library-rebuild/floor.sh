#!/usr/bin/env bash
# The Complete Rebuild beside the floor of the tag libraries it uses: the peers' libfloor_mt
# (id3lib from memory, libvorbisfile, libFLAC++, a minimal ASF reader; no database, no sort)
# on one thread and on one per core, and `library-bench rebuild` (the rebuild a run without a
# window makes, tags read on as many threads), run in turns so that all see the same
# machine. Prints the median wall and CPU time of each and the rebuild's share of the floor.
#
#   bench/library-rebuild/floor.sh MUSIC_FOLDER [RUNS]
#
# MUSIC_FOLDER is a generated library (the peers' make-library.sh). RUNS (default 5) turns
# after one to warm the cache. PEERS (default ../shared/bench beside the project) holds
# libfloor_mt.cpp. BASE names another library-bench (an older build, say) timed in the same
# turns. BUILD names the build folder (default build/). Trace logging is off.
set -euo pipefail
cd "$(dirname "$0")/../.."
music=$(realpath "$1")
runs=${2:-5}
build=${BUILD:-build}
peers=${PEERS:-../shared/bench}
cmake --build "$build" --target library-bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -o "$work/libfloor_mt" "$peers/libfloor_mt.cpp" -lid3 -lvorbisfile -lFLAC++ -lz -pthread
mkdir -p "$work/config" "$work/xdg/jukovant"
export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/xdg"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\r\n"Logging"=dword:00000000\r\n' \
    >"$work/config/registry"
# One thread per core this process may use, for the floor and the rebuild alike.
cores=$(OMP_NUM_THREADS= nproc)

# One timing of a command: "wall cpu" in seconds on a line of the file name.
timed() {
    local name=$1
    shift
    /usr/bin/time -f "%e %U %S" -o "$work/t" "$@" >/dev/null 2>&1
    awk '{printf "%s %.3f\n", $1, $2 + $3}' "$work/t" >>"$work/$name"
}

# A rebuild by the library-bench named into an empty data folder.
rebuild() {
    rm -rf "$work/data"
    mkdir "$work/data"
    timed "$1" "$2" rebuild "$music" "$work/data" "$cores"
}

peers_list=("floor-1" "floor-$cores" "rebuild")
if [[ -n "${BASE:-}" ]]; then peers_list+=("base"); fi
for ((run = 0; run <= runs; ++run)); do
    rm -f "$work"/*.warm
    for peer in "${peers_list[@]}"; do
        out=$peer
        if ((run == 0)); then out=$peer.warm; fi
        case $peer in
            floor-1) timed "$out" env THREADS=1 "$work/libfloor_mt" "$music" --id3mem ;;
            floor-*) timed "$out" env THREADS="$cores" "$work/libfloor_mt" "$music" --id3mem ;;
            rebuild) rebuild "$out" "$build/bench/library-bench" ;;
            base) rebuild "$out" "$BASE" ;;
        esac
    done
done

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "== $(find "$music" -type f | wc -l) files in $music, $cores cores," \
    "load $(cut -d' ' -f1-3 /proc/loadavg), median of $runs"
floor_wall=$(cut -d' ' -f1 "$work/floor-$cores" | median)
floor_cpu=$(cut -d' ' -f2 "$work/floor-$cores" | median)
for peer in "${peers_list[@]}"; do
    wall=$(cut -d' ' -f1 "$work/$peer" | median)
    cpu=$(cut -d' ' -f2 "$work/$peer" | median)
    awk -v p="$peer" -v w="$wall" -v c="$cpu" -v fw="$floor_wall" -v fc="$floor_cpu" 'BEGIN {
        printf "   %-10s wall %7.3f s  CPU %7.3f s   %.2fx the floor'"'"'s wall, %.2fx its CPU\n",
            p, w, c, w / fw, c / fc }'
done
