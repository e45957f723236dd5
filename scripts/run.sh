#!/usr/bin/env bash
# Installs what is missing to build and run (scripts/packages.list: run, recommends, build), builds, and
# starts the program. Nothing for the tests: no PostgreSQL, no clang.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run recommends build
bash scripts/build.sh quorvel
exec build/quorvel
