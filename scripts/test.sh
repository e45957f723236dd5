#!/usr/bin/env bash
# Installs what is missing to build and test (scripts/packages.list: run, recommends, build, test; the
# PostgreSQL server binaries without a system cluster), builds, and runs every test headless through CTest,
# with a throwaway PostgreSQL server for the tests labelled "postgres" (the store and page tests again on a
# server). Prints each phase's time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phase.sh
phase install bash scripts/install-deps.sh run recommends build test
phase build bash scripts/build.sh
cd build
phase tests bash ../scripts/with-postgres.sh ctest --output-on-failure --timeout 300 -j2
