#!/usr/bin/env bash
# The options a terminal user tries first: --help and --version answer on standard output in the locale's
# language without opening a window, and a start without a display says so and exits with status 1
# instead of Qt's abort. Arguments: the executable, the version it must report.
set -uo pipefail
exe=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

# run EXPECTED_STATUS STREAM PATTERN ENV... -- ARGS...: runs without a display unless ENV gives one.
run() {
    local status=$1 stream=$2 pattern=$3
    shift 3
    local envs=()
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    local out err got
    out=$(cd "$work" && env -i HOME="$work" PATH="$PATH" "${envs[@]}" timeout 60 "$exe" "$@" 2>"$work/err")
    got=$?
    err=$(cat "$work/err")
    local text=$out
    [ "$stream" = stderr ] && text=$err
    if [ "$got" -ne "$status" ] || ! grep -qF -- "$pattern" <<<"$text"; then
        echo "FAIL: ${envs[*]} quorvel $*: status $got (want $status), $stream lacks '$pattern'"
        echo "  stdout: $out"
        echo "  stderr: $err"
        failures=$((failures + 1))
    else
        passes=$((passes + 1))
    fi
}

run 0 stdout "用法：quorvel" LANG=zh_CN.UTF-8 -- --help
run 0 stdout "Usage: quorvel" LANG=C.UTF-8 -- --help
run 0 stdout "Usage: quorvel" -- -h
run 0 stdout "用法：quorvel" LC_ALL=zh_CN.UTF-8 LANG=C -- --help
run 0 stdout "Usage: quorvel" LC_ALL=C LANG=zh_CN.UTF-8 -- --help
run 0 stdout "--check-start" LANG=C -- --help
run 0 stdout "quorvel $version (" LANG=C -- --version
run 0 stdout "quorvel $version（" LANG=zh_CN.UTF-8 -- -V
# Without a display: no abort (134), a sentence and status 1, also for a display that does not answer.
run 1 stderr "cannot connect to a graphical display" LANG=C -- --check-start
run 1 stderr "无法连接到图形显示" LANG=zh_CN.UTF-8 -- --check-start
run 1 stderr "cannot connect to a graphical display" LANG=C DISPLAY=:97 --
run 1 stderr "cannot connect to a graphical display" LANG=C XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=none --
# (A platform the user chose, offscreen, is left alone: tst_package starts the package that way.)

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
