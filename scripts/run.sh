#!/usr/bin/env bash
# Installs what is needed, builds, and starts jukovant with its defaults (arguments are passed
# on, e.g. `scripts/run.sh rebuild`). Its window needs a display: under X or Wayland it shows
# there; on a machine without one, run it under Xvfb (xvfb-run -a scripts/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec "${JV_BUILD_DIR:-build}/player/jukovant" "$@"
