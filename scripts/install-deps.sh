#!/usr/bin/env bash
# Installs the Debian packages the program, its tests, its screenshots, its package and the sanitizer and
# fuzz builds need; quiet when all are there. (dpkg-dev and file: CPack finds the package's library
# dependencies with them. postgresql: a throwaway server for the tests that run against one.)
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n libsodium-dev
          libsqlite3-dev fonts-wqy-microhei xvfb xauth poppler-utils imagemagick ccache dpkg-dev file
          libxlsxwriter-dev libminizip-dev xlsx2csv python3-openpyxl qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
          clang libclang-rt-14-dev llvm-14 postgresql)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
