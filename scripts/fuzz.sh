#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz/) and runs each for a bounded time
# over its corpus in tests/data/fuzz/<target>/. Usage: scripts/fuzz.sh [seconds] [target...]
# A crash leaves its input in build-fuzz/findings/ and makes this script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --fuzz >/dev/null
seconds=${1:-60}
shift || true
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DJV_BUILD_FUZZERS=ON -DJV_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for f in tests/fuzz/*Fuzzer.cpp; do
        [[ -e "$f" ]] && targets+=("$(basename "$f" .cpp)")
    done
fi
mkdir -p "$build/findings"
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus"
    seeds=tests/data/fuzz/$t
    echo "== $t for ${seconds}s"
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$t-" "$corpus" $([[ -d $seeds ]] && echo "$seeds")
done
