#!/usr/bin/env bash
# How adding songs to the library scales with its size: `library-bench synth` saves a library
# of N made-up songs added out of path order, then `grow` loads it and adds a tenth as many
# songs whose paths fall between those there, as a search for new files that finds them does.
# Each line gives the step's own figures, then the run's wall and CPU time and peak memory.
#
#   bench/library-rebuild/scale.sh [WORK_FOLDER] [SIZES...]
#
# SIZES default to 100000 200000 1000000. WORK_FOLDER (default /tmp/jukovant-scale) holds one
# data folder per size, the settings and the log; it is emptied first. Set BUILD to use another
# build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(realpath -m "${1:-/tmp/jukovant-scale}")
shift $(($# > 0 ? 1 : 0))
sizes=("$@")
((${#sizes[@]} > 0)) || sizes=(100000 200000 1000000)
build=${BUILD:-build}
bench="$build/bench/library-bench"

cmake --build "$build" --target library-bench >/dev/null
rm -rf "$work"
mkdir -p "$work/config" "$work/xdg/jukovant"
export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/xdg"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\r\n"Logging"=dword:00000000\r\n' \
    >"$work/config/registry"
echo "== $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${sizes[@]}"; do
    data="$work/data-$n"
    for step in "synth $n" "grow $((n / 10))"; do
        /usr/bin/time -f "   wall %e s, CPU %U s user + %S s system, peak memory %M kB" \
            "$bench" "${step% *}" "$data" "${step#* }" 2>&1 | sed 's/^/   /'
    done
    ls -l "$data" | awk '/Jukovant.jv/ {printf "      %-16s %11d bytes\n", $9, $5}'
done
