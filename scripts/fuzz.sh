#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Clang (in build/fuzz, apart from the GCC builds)
# and runs each for the given number of seconds (default 180), as many at once as the machine has
# processors (each target runs on one), reporting them in order at the end.
#
#     scripts/fuzz.sh [seconds] [target ...]     (a target by name: Preferences or Preferences_fuzz)
#
# Each target starts from its committed seeds (fuzz/<layer>/<Target>.seeds) and the corpus it
# grew in earlier runs, and adds what it finds to build/fuzz/corpus/<Target>, outside the
# repository. An input that crashes, leaks, hangs or breaks a property is saved in
# build/fuzz/artifacts/<Target>/ and fails the run; its log is build/fuzz/logs/<Target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh

seconds=${1:-180}
if [ $# -gt 0 ]; then shift; fi
build=build/fuzz

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O2" \
    -DVANTERMOOR_FUZZ=ON -DVANTERMOOR_TESTS=OFF -DVANTERMOOR_BENCHMARKS=OFF >/dev/null
# Only the fuzz targets and the libraries they link.
cmake --build "$build" --target vantermoor_fuzz

sources=()
if [ $# -gt 0 ]; then
    for target in "$@"; do
        found=(fuzz/*/"${target%_fuzz}"_fuzz.cpp)
        [ -f "${found[0]}" ] || { echo "No fuzz target $target in fuzz/" >&2; exit 2; }
        sources+=("${found[0]}")
    done
else
    sources=(fuzz/*/*_fuzz.cpp)
fi

# The sanitizers halt at the first fault; leaks are checked after every input that allocated more
# than it freed. No allocation stacks are kept: they would pass through Qt's frames, built without
# frame pointers, where the fast unwinder records garbage frames, so that every stack is new and
# the sanitizer's store of stacks grows until the run hits its memory limit. To see where a
# saved input allocated, run the target on it alone with the default options.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1:malloc_context_size=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/logs"

# Runs one target; its verdict goes to <log>.verdict ("passed <inputs>" or "failed").
fuzz_target() {
    local source=$1
    local target seeds corpus artifacts log runs
    target=$(basename "$source" .cpp)
    seeds=${source%.cpp}.seeds
    corpus=$build/corpus/$target
    artifacts=$build/artifacts/$target
    log=$build/logs/$target.log
    mkdir -p "$corpus" "$artifacts"
    # -timeout: an input that runs longer than 10 seconds is a hang.
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len=8192 -print_final_stats=1 \
        -dict="${source%.cpp}.dict" -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "passed ${runs:-?}" >"$log.verdict"
    else
        echo "failed" >"$log.verdict"
    fi
}

processors=$(nproc)
for source in "${sources[@]}"; do
    rm -f "$build/logs/$(basename "$source" .cpp).log.verdict"
    while [ "$(jobs -rp | wc -l)" -ge "$processors" ]; do wait -n || true; done
    fuzz_target "$source" &
done
wait

passed=0
failed=0
for source in "${sources[@]}"; do
    target=$(basename "$source" .cpp)
    log=$build/logs/$target.log
    verdict=$(cat "$log.verdict" 2>/dev/null || echo failed)
    if [ "${verdict%% *}" = passed ]; then
        echo "fuzz $target: ${verdict#passed } inputs in ${seconds} s, no fault"
        passed=$((passed + 1))
    else
        echo "fuzz $target: FAILED; the input is in $build/artifacts/$target/, the log in $log:"
        tail -n 60 "$log"
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
