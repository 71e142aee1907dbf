#!/usr/bin/env bash
# Configures and builds Jukovant in build/ (or $JV_BUILD_DIR) with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${JV_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DJV_WERROR=ON "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
