#!/usr/bin/env bash
# One paused instance with an empty list in jalv, driven by JACK's dummy backend at 48 kHz / 256
# frames: reads every thread of the jalv process from /proc (context switches, each one wake-up,
# and schedstat's time on a CPU) twice, the given seconds apart, and prints the difference per
# thread. The same counters as reelbox_idle_cost, in a real LV2 host.
#
#   bench/idle-cost/jalv-idle-cost.sh build/Reelbox_artefacts/Release/LV2 [seconds]
#
# Needs jackd2 and jalv (scripts/install-dependencies.sh).
set -euo pipefail

lv2_dir=$(realpath "$1")
seconds=${2:-10}
uri="https://zelvarlabs.example/plugins/reelbox"
work=$(mktemp -d "${TMPDIR:-/tmp}/reelbox-jalv-idle.XXXXXX")
jackd_pid=""
jalv_pid=""
cleanup() {
    [[ -n "$jalv_pid" ]] && kill "$jalv_pid" 2>/dev/null && wait "$jalv_pid" 2>/dev/null
    [[ -n "$jackd_pid" ]] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" LV2_PATH="$lv2_dir"
export JACK_DEFAULT_SERVER="reelbox-idle-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait -w -t 20 >/dev/null

mkfifo "$work/jalv.stdin"
jalv -x -n "reelbox_idle_$$" "$uri" <"$work/jalv.stdin" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
exec 9>"$work/jalv.stdin"
sleep 4

snapshot() {
    for task in /proc/"$jalv_pid"/task/*; do
        local name switches cpu
        name=$(tr ' ' '_' <"$task/comm")
        switches=$(awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s }' "$task/status")
        cpu=$(cut -d' ' -f1 "$task/schedstat")
        echo "${task##*/} $name $switches $cpu"
    done
}
snapshot >"$work/before"
sleep "$seconds"
snapshot >"$work/after"

echo "jalv, one paused instance, empty list, JACK dummy 48000 Hz / 256 frames, $seconds s"
awk -v seconds="$seconds" '
    NR == FNR { switches[$1] = $3; cpu[$1] = $4; next }
    {
        ds = $3 - switches[$1]; dc = $4 - cpu[$1]
        printf "%-8s %-20s %10.1f wakeups/s %8.3f %% cpu\n", $1, $2, ds / seconds, 100 * dc / 1e9 / seconds
        total_s += ds; total_c += dc
    }
    END { printf "%-29s %10.1f wakeups/s %8.3f %% cpu\n", "all threads", total_s / seconds, 100 * total_c / 1e9 / seconds }
' "$work/before" "$work/after"
