#!/usr/bin/env bash
# Builds the whole suite once more with AddressSanitizer and UndefinedBehaviorSanitizer (clang, into
# build-asan/, with the fuzz targets) and runs it. Any finding ends its test with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phase.sh
phase install bash scripts/install-deps.sh run recommends build test sanitize
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# Room for both builds (the ordinary one and the sanitizers'), so that neither pushes the other out.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
# Objects made in another clone of the repository serve this one: the folder is left out of the hash.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# -Werror (CI) leaves an object as it is: a build with and one without it share the cache. A file that warns
# fails CI when it is compiled anew; the warnings of a cached one are printed again.
export CCACHE_IGNOREOPTIONS="${CCACHE_IGNOREOPTIONS:+$CCACHE_IGNOREOPTIONS }-Werror"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 without full debug information: a quicker build; line tables keep the reports readable.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DQUORVEL_FUZZ=ON -DQUORVEL_BENCH=OFF -DQUORVEL_TOOLS=OFF -DQUORVEL_WERROR=$werror "${launcher[@]}" >/dev/null
phase build-asan cmake --build build-asan

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# A few kills per write are enough here: memory faults are what this run looks for.
export QUORVEL_KILLS=5 QUORVEL_KILL_SECONDS=0
cd build-asan
phase tests-asan ctest --output-on-failure --timeout 600 -j2
