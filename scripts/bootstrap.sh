#!/usr/bin/env bash
# Installs the Debian packages the build needs. Idempotent and quiet: it does nothing when
# everything is present, and refreshes the package lists only when something is missing.
#
#   scripts/bootstrap.sh            what building and testing need
#   scripts/bootstrap.sh windows    that, and what showing the windows to a person needs
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev qcoro-qt6-dev
    # The icon set compiled into the program, and the simplified-Chinese font the tests draw with.
    bootstrap-icons fonts-noto-cjk
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev llvm-14
    # The end-to-end test of the application: a private X display and session bus, and the
    # accessibility client library it drives the application with.
    xvfb dbus-daemon at-spi2-core libatspi2.0-dev
)
if [ "${1:-}" = windows ]; then
    # The same font family in every weight the views ask for (Medium for medium and semibold
    # texts); the small package above has Regular and Bold only.
    packages+=(fonts-noto-cjk-extra)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root, then run this command again:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
