#!/usr/bin/env bash
# Builds the application (optimised, without sanitizers) in build/app and starts it. It runs
# against this user's simulated Mac, kept in the data folder ("$XDG_DATA_HOME/vantermoor/
# simulated-mac", by default ~/.local/share/...) and made there on the first run. Arguments are
# passed on ("--diagnostics" prints the capability report instead).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh windows

diagnostics=false
for argument in "$@"; do
    [ "$argument" = "--diagnostics" ] && diagnostics=true
done
# The panel is placed in the desktop's global coordinates, which X11 gives (XWayland under Wayland).
if ! $diagnostics && [ -z "${DISPLAY:-}" ]; then
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        echo "青禾小舟 runs on X11: this Wayland session has no XWayland display (DISPLAY is not set)." >&2
    else
        echo "青禾小舟 needs a desktop to show its windows, and no display is set (DISPLAY)." >&2
    fi
    exit 1
fi

build=build/app
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTERMOOR_TESTS=OFF -DVANTERMOOR_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target vantermoor
export QT_QPA_PLATFORM=xcb
exec "$build/vantermoor" "$@"
