#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks what it holds and declares, unpacks it into a
# temporary root and starts the unpacked program as an installed one (the office's files must go to the
# user's data folder, nothing beside the executable), then a copy of it as a portable one.
# Arguments: the build folder, the cpack command, the source folder.
set -euo pipefail
build=$(cd "$1" && pwd)
cpack=$2
source=$3
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
appname="Quorvel宿舍管理系统"

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
debs=("$work"/out/quorvel_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no package"
deb=${debs[0]}

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
shipped=()
for file in "$source"/resources/*.apt "$source"/resources/*.ssk; do
    shipped+=("./usr/share/quorvel/$(basename "$file")")
done
for path in ./usr/bin/quorvel "${shipped[@]}" \
    ./usr/share/applications/quorvel.desktop ./usr/share/icons/hicolor/scalable/apps/quorvel.svg \
    ./usr/share/doc/quorvel/copyright ./usr/share/doc/quorvel/changelog.gz ./usr/share/man/man1/quorvel.1.gz; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

# Every library the executable links, and the run-time pieces it loads, are declared.
dpkg-deb -x "$deb" "$work/root"
exe="$work/root/usr/bin/quorvel"
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//')
declared() { grep -qxF "$1" <<<"$depends" || fail "Depends lacks $1 ($2); it has: $(tr '\n' ' ' <<<"$depends")"; }
for soname in $(objdump -p "$exe" | awk '$1 == "NEEDED" {print $2}'); do
    # ldd names a library "soname => path", but the loader by its path alone (a program that uses
    # thread-local storage needs the loader's __tls_get_addr).
    file=$(ldd "$exe" | awk -v so="$soname" '$1 == so {print $3} $1 ~ /^\// {n = split($1, p, "/"); if (p[n] == so) print $1}')
    [ -n "$file" ] || fail "$soname is not found on this system"
    # dpkg knows a library by the path its package ships, the link or the file it names.
    owner=$( (dpkg -S "$file" || dpkg -S "$(readlink -f "$file")") 2>/dev/null | head -n1) ||
        fail "no package ships $file ($soname)"
    declared "${owner%%:*}" "$soname"
done
declared libqt6sql6-sqlite "the SQLite driver"
declared fonts-wqy-microhei "Chinese glyphs"
grep -qx 'Name=Quorvel宿舍管理系统' "$work/root/usr/share/applications/quorvel.desktop" ||
    fail "the desktop entry is not named $appname"

# Installed: the user cannot write the program's folders; HOME is a fresh one.
chmod -R a-w "$work/root"
listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }
before=$(listing "$work/root")
mkdir "$work/home"
out=$(cd "$work/home" && env -u XDG_DATA_HOME HOME="$work/home" timeout 60 "$exe" --check-start)
database="$work/home/.local/share/$appname/quorvel.s3db"
grep -qxF "dialog: firstAccountDialog" <<<"$out" || fail "installed: no first-run dialog; printed: $out"
grep -qxF "database: $database" <<<"$out" || fail "installed: database not in the data folder; printed: $out"
[ "$(head -c 15 "$database")" = "SQLite format 3" ] || fail "installed: no new database at $database"
[ "$before" = "$(listing "$work/root")" ] || fail "installed: something was written into the unpacked package"

# XDG_DATA_HOME, when set, holds the user's data folder.
out=$(env HOME="$work/home" XDG_DATA_HOME="$work/home/xdg" timeout 60 "$exe" --check-start)
grep -qxF "database: $work/home/xdg/$appname/quorvel.s3db" <<<"$out" ||
    fail "installed: XDG_DATA_HOME not followed; printed: $out"

# Portable: a copy in a writable folder keeps its database beside the executable.
mkdir "$work/portable" "$work/home2"
cp "$exe" "$work/root/usr/share/quorvel/"* "$work/portable/"
out=$(env -u XDG_DATA_HOME HOME="$work/home2" timeout 60 "$work/portable/quorvel" --check-start)
grep -qxF "dialog: firstAccountDialog" <<<"$out" || fail "portable: no first-run dialog; printed: $out"
grep -qxF "database: $work/portable/quorvel.s3db" <<<"$out" || fail "portable: database elsewhere; printed: $out"
[ "$(head -c 15 "$work/portable/quorvel.s3db")" = "SQLite format 3" ] || fail "portable: no new database"
[ ! -e "$work/home2/.local/share/$appname" ] || fail "portable: the user's data folder was made"
echo "PASS: $(basename "$deb") installs, starts with its data in the user's folder, and runs portable"
