#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program. Until the main window exists this
# runs jvtag, the console tag tool: with arguments, as `jvtag ARGS`; without, it shows its
# usage and the tags of a sample file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
jvtag="${JV_BUILD_DIR:-build}/tagtool/jvtag"
if [[ $# -gt 0 ]]; then
    exec "$jvtag" "$@"
fi
"$jvtag"
echo
echo "jvtag tests/data/audio/art.flac:"
"$jvtag" tests/data/audio/art.flac
