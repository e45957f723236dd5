# Sourced by the scripts that run in phases: `phase NAME COMMAND...` runs the command and prints how long
# it took, so that a slow run shows where its time went.
phase() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    printf '== phase %-16s %5d s%s\n' "$name" $((SECONDS - start)) "$([ $status -eq 0 ] || echo " (failed: $status)")"
    return $status
}
