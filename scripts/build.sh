#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors on CI); with arguments, only those targets.
# ccache, where installed, keeps rebuilds short.
set -euo pipefail
cd "$(dirname "$0")/.."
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
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=$werror "${launcher[@]}" >/dev/null
cmake --build build ${1:+--target "$@"}
