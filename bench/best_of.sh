# Sourced by the benchmark scripts. best COMMAND...: the shortest wall time and the shortest
# processor time (user + system) of $runs runs, in milliseconds, as "wall cpu". Before each
# run it calls clean_up, which the script defines to remove what the command writes.
best() {
    local best_wall=999999 best_cpu=999999 t wall user sys cpu
    for _ in $(seq "$runs"); do
        clean_up
        t=$( { TIMEFORMAT='%3R %3U %3S'; time "$@" >/dev/null; } 2>&1 )
        read -r wall user sys <<<"$t"
        wall=$(awk -v w="$wall" 'BEGIN { printf "%d", w * 1000 }')
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
        ((wall < best_wall)) && best_wall=$wall
        ((cpu < best_cpu)) && best_cpu=$cpu
    done
    echo "$best_wall $best_cpu"
}
