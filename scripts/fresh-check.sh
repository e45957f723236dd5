#!/usr/bin/env bash
# Proves the README's two commands on a fresh minimal Debian 12: makes a root with
# `debootstrap --variant=minbase bookworm`, clones this repository's committed HEAD into it, and there, as
# root in a clean environment, runs `bash scripts/run.sh` under Xvfb (a screenshot of its first window),
# then `bash scripts/test.sh`, printing each phase's time. It fails when run.sh installed clang or
# PostgreSQL, or when a PostgreSQL cluster exists after test.sh.
#
#   bash scripts/fresh-check.sh [--ccache DIR] [--keep] [OUTPUT_FOLDER]
#
# OUTPUT_FOLDER (default build/fresh-check) receives the screenshot and the logs. --ccache DIR lends the
# compile cache DIR to the builds inside (a cache only skips compiling: a missing header still fails the
# build); --keep leaves the root behind. Needs root and about 3 GB; takes most of an hour, so it is not a
# CI step: run it whenever scripts/packages.list changes.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
ccache_dir=""
keep=0
out=""
while [ $# -gt 0 ]; do
    case $1 in
        --ccache) ccache_dir=$(cd "$2" && pwd); shift 2 ;;
        --keep) keep=1; shift ;;
        -*) echo "usage: fresh-check.sh [--ccache DIR] [--keep] [OUTPUT_FOLDER]" >&2; exit 2 ;;
        *) out=$1; shift ;;
    esac
done
out=${out:-build/fresh-check}
mkdir -p "$out"
out=$(cd "$out" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "fresh-check.sh: needs root (debootstrap, chroot)" >&2; exit 2; }
bash scripts/install-deps.sh fresh

root=$(mktemp -d /var/tmp/quorvel-fresh.XXXXXX)
# A system's root folder is open to every user (mktemp made it private): the tests' throwaway PostgreSQL
# runs as nobody, who must reach its programs.
chmod 755 "$root"
mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
    if [ $keep -eq 1 ]; then echo "root kept: $root"; else rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT
bindmount() { mkdir -p "$2"; mount --bind "$1" "$2"; mounted+=("$2"); }

mirror=http://deb.debian.org/debian
# Here a phase's output goes to OUTPUT_FOLDER/NAME.log and only its time to the terminal.
phase() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" >"$out/$name.log" 2>&1 || status=$?
    printf '== phase %-16s %5d s%s\n' "$name" $((SECONDS - start)) "$([ $status -eq 0 ] || echo " (failed: $status, see $out/$name.log)")"
    return $status
}
phase debootstrap debootstrap --variant=minbase bookworm "$root" "$mirror"
# The sources of an installed Debian 12: the release, its updates and the security archive.
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"; mounted+=("$root/proc")
bindmount /sys "$root/sys"
bindmount /dev "$root/dev"
bindmount /dev/pts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/dev/shm"; mounted+=("$root/dev/shm")
[ -n "$ccache_dir" ] && bindmount "$ccache_dir" "$root/var/cache/quorvel-ccache"
phase clone git clone --no-local "$repo" "$root/root/quorvel"

# A clean environment, as a new user's root shell has.
inside() {
    local envs=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb)
    [ -n "$ccache_dir" ] && envs+=(CCACHE_DIR=/var/cache/quorvel-ccache)
    chroot "$root" env -i "${envs[@]}" bash -c "cd /root/quorvel || exit 2; $1"
}
installed() { inside "dpkg-query -W -f='\${Package} \${Status}\n' 2>/dev/null | awk '/install ok installed/ {print \$1}'"; }

# The screenshot's own tools come first, so that what run.sh installs is seen on its own.
phase screen-tools inside "apt-get update -q >/dev/null && bash scripts/install-deps.sh screens"
installed | sort >"$out/before-run.txt"

# run.sh builds and starts the program; the first window it shows is photographed, then it is ended.
run_phase() {
    inside "Xvfb :55 -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 & xvfb=\$!
        DISPLAY=:55 bash scripts/run.sh & program=\$!
        shown=0
        for i in \$(seq 1 2400); do
            kill -0 \$program 2>/dev/null || break
            if DISPLAY=:55 xwininfo -root -tree 2>/dev/null | grep -q 'Quorvel'; then shown=1; break; fi
            sleep 1
        done
        sleep 3
        [ \$shown -eq 1 ] && DISPLAY=:55 import -window root /root/first-window.png
        kill \$program \$xvfb 2>/dev/null; wait \$program 2>/dev/null
        [ \$shown -eq 1 ]"
}
status=0
phase run.sh run_phase || status=1
cp "$root/root/first-window.png" "$out/first-window.png" 2>/dev/null || true
installed | sort >"$out/after-run.txt"
comm -13 "$out/before-run.txt" "$out/after-run.txt" >"$out/installed-by-run.txt"
echo "run.sh installed $(wc -l <"$out/installed-by-run.txt") packages ($out/installed-by-run.txt)"
if grep -E '^(clang|llvm|postgresql)' "$out/installed-by-run.txt"; then
    echo "FAIL: run.sh installed the packages above, which only the tests need"
    status=1
fi
[ -f "$out/first-window.png" ] || { echo "FAIL: no window appeared (see $out/run.sh.log)"; status=1; }

phase test.sh inside "bash scripts/test.sh" || status=1
grep -E '^== phase|tests passed|tests failed' "$out/test.sh.log" || true
clusters=$(inside "pg_lsclusters -h 2>/dev/null" || true)
if [ -n "$clusters" ]; then
    echo "FAIL: a PostgreSQL cluster exists after test.sh: $clusters"
    status=1
fi
[ $status -eq 0 ] && echo "fresh check passed; screenshot: $out/first-window.png" || echo "fresh check FAILED (logs in $out)"
exit $status
