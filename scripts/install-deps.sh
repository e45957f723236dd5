#!/usr/bin/env bash
# Installs the Debian packages of the purposes named (run, recommends, build, test, sanitize, package,
# screens: see scripts/packages.list) that are missing; quiet when all are there.
#   bash scripts/install-deps.sh run recommends build
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -gt 0 ] || { echo "usage: install-deps.sh PURPOSE..." >&2; exit 2; }

# The packages of one purpose (a continued line starts with blanks); the first of alternatives a|b.
packages_of() {
    awk -v want="$1" '
        /^[ \t]*#/ || /^[ \t]*$/ { next }
        /^[a-z]+:/ { purpose = substr($1, 1, length($1) - 1); $1 = "" }
        purpose == want { for (i = 1; i <= NF; i++) if ($i != "") print $i }
    ' "$here/packages.list" | cut -d'|' -f1
}

wanted=()
for purpose in "$@"; do
    list=$(packages_of "$purpose")
    [ -n "$list" ] || { echo "install-deps.sh: no purpose '$purpose' in packages.list" >&2; exit 2; }
    wanted+=($list)
done
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
# env carries the setting through sudo, whose env_reset would drop an exported variable.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends)
"${sudo[@]}" apt-get update -q
for p in "${missing[@]}"; do
    if [[ "$p" == postgresql-[0-9]* ]]; then
        # The tests start a throwaway cluster of their own: Debian must not make (and start) the
        # system-wide cluster "main" when the server package is installed.
        "${apt[@]}" install postgresql-common
        "${sudo[@]}" pg_conftool /etc/postgresql-common/createcluster.conf set create_main_cluster false
        break
    fi
done
"${apt[@]}" install "${missing[@]}"
