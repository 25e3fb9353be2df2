#!/usr/bin/env bash
# Builds the benchmarks with optimisation (no sanitizers) and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVANTERMOOR_TESTS=OFF -DVANTERMOOR_BENCHMARKS=ON >/dev/null
cmake --build "$build"
for bench in "$build"/bench/*_bench; do
    "$bench" "$@"
done
