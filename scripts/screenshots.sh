#!/usr/bin/env bash
# Builds the screenshot renderer and draws every scene (the components in their states; later the
# windows and the sheets) on Qt's offscreen platform, in the light and the dark appearance:
# build/screenshots/light/<scene>.png and build/screenshots/dark/<scene>.png. Names of scenes given
# as arguments limit the run to those scenes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh windows

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVANTERMOOR_SANITIZE=ON -DVANTERMOOR_TESTS=ON -DVANTERMOOR_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target vantermoor-screenshots

export QT_QPA_PLATFORM=offscreen
"$build"/tools/screenshots/vantermoor-screenshots --output build/screenshots "$@"
