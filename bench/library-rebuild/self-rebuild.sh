#!/usr/bin/env bash
# The project's own side of ../shared/bench/peers.sh: a window-less rebuild of LIB into the
# empty data folder TMP, with settings of its own and trace logging off.
#
#   SELF_CMD='bench/library-rebuild/self-rebuild.sh {lib} {tmp}' peers.sh LIB
#
# JUKOVANT (default build/player/jukovant beside this script's tree) names the program.
set -euo pipefail
lib=$1
tmp=$2
jukovant=${JUKOVANT:-$(dirname "$0")/../../build/player/jukovant}
export LC_ALL=C JUKOVANT_CONFIG_DIR="$tmp/config" XDG_DATA_HOME="$tmp/xdg"
mkdir -p "$tmp/config" "$tmp/xdg"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\r\n"Logging"=dword:00000000\r\n' \
    >"$tmp/config/registry"
# Jukovant.jvdirs: a string array of one entry in the archive form (count, length, bytes).
(( ${#lib} < 255 )) || { echo "music folder path too long for this script" >&2; exit 2; }
{
    printf '\x01\x00'
    printf "\\x$(printf %02x "${#lib}")"
    printf '%s' "$lib"
} >"$tmp/Jukovant.jvdirs"
exec "$jukovant" rebuild "dir=$tmp"
