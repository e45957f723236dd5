#!/usr/bin/env bash
# Installs what is missing, builds the program and makes the Debian package build/quorvel_<version>_<arch>.deb
# (install it with `apt install ./build/quorvel_*.deb`). Where lintian is installed, it checks the package
# and an error fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run recommends build package
bash scripts/build.sh quorvel quorvel_packaging_files
cd build
cpack -G DEB
if command -v lintian >/dev/null; then
    lintian --fail-on error --pedantic quorvel_*.deb
fi
