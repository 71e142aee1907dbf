#!/usr/bin/env bash
# Whether two library-bench builds save the same library: each rebuilds MUSIC_FOLDER into its
# own empty data folder (same settings, trace logging off) and the saved files are compared
# byte for byte. Prints one line per file and exits non-zero on any difference.
#
#   bench/library-rebuild/same-library.sh OLD_LIBRARY_BENCH NEW_LIBRARY_BENCH MUSIC_FOLDER [THREADS]
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
music=$(realpath "$3")
threads=${4:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/xdg/jukovant" "$work/old" "$work/new"
export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/xdg"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\r\n"Logging"=dword:00000000\r\n' \
    >"$work/config/registry"
"$old" rebuild "$music" "$work/old" "$threads"
"$new" rebuild "$music" "$work/new" "$threads"
status=0
for file in "$work"/old/*; do
    name=$(basename "$file")
    if cmp -s "$file" "$work/new/$name"; then
        echo "same      $name ($(stat -c %s "$file") bytes)"
    else
        echo "DIFFERENT $name"
        status=1
    fi
done
if [[ $(ls "$work/old" | wc -l) != $(ls "$work/new" | wc -l) ]]; then
    echo "DIFFERENT sets of files"
    status=1
fi
exit $status
