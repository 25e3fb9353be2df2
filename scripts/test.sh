#!/usr/bin/env bash
# Builds everything (tests and benchmarks) under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole test suite; then builds and runs the command runner's tests a second time
# over the portable process supervision (the one macOS uses), which Linux would not otherwise run;
# then runs each fuzz target for 30 seconds, so that a reader that crashes on its seeds or soon
# after fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVANTERMOOR_SANITIZE=ON -DVANTERMOOR_TESTS=ON -DVANTERMOOR_BENCHMARKS=ON >/dev/null
cmake --build "$build"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)"

portable=build/portable
cmake -S . -B "$portable" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTERMOOR_SANITIZE=ON -DVANTERMOOR_TESTS=ON \
    -DVANTERMOOR_BENCHMARKS=OFF -DVANTERMOOR_PORTABLE_PROCESSES=ON >/dev/null
cmake --build "$portable" --target CommandRunner_test
ctest --test-dir "$portable" --output-on-failure --timeout 300 -j "$(nproc)" -R '^CommandRunner'

scripts/fuzz.sh 30
