#!/usr/bin/env bash
# Runs each libFuzzer target of build-asan/ (built by scripts/sanitize.sh) for a bounded time over a copy of
# its seed corpus, with its dictionary: scripts/fuzz.sh [seconds per target, default 20]. A crash or a broken promise fails the
# run; the input that did it is kept in build-asan/fuzz-findings/ to become a row of the unit tests.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
findings="$PWD/build-asan/fuzz-findings"
mkdir -p "$findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
status=0
for target in roomrange filter amount template restorecheck csv xlsx; do
    corpus="$(mktemp -d)"
    cp fuzz/corpus/"$target"/* "$corpus"/
    log="$findings/$target.log"
    if build-asan/fuzz/fuzz_"$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -dict=fuzz/"$target".dict -artifact_prefix="$findings/$target-" "$corpus" >"$log" 2>&1; then
        verdict=ok
    else
        verdict=FOUND
        status=1
        tail -40 "$log"
    fi
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    printf 'fuzz_%-10s %s inputs in %ss, corpus %s -> %s files: %s\n' "$target" "${runs:-?}" "$seconds" \
        "$(ls fuzz/corpus/"$target" | wc -l)" "$(ls "$corpus" | wc -l)" "$verdict"
    rm -rf "$corpus"
done
exit $status
