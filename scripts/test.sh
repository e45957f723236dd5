#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless through CTest, with a throwaway
# PostgreSQL server for the tests labelled "postgres" (the store and page tests again on a server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
bash ../scripts/with-postgres.sh ctest --output-on-failure --timeout 300 -j2
