#!/usr/bin/env bash
# Installs what is needed, builds, and starts jukovant with its defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec "${JV_BUILD_DIR:-build}/player/jukovant" "$@"
