#!/usr/bin/env bash
# The standalone's CPU use while it shows a paused track: starts it on a virtual display (Xvfb)
# with a home folder of its own, adds a generated 60 s WAV through +FILE (the zenity chooser,
# driven by xdotool), makes it current by clicking its row, and reads the sum of its
# threads' time on a CPU (/proc/<pid>/task/*/schedstat) over the interval.
#
#   bench/standalone-idle-cpu.sh build/Reelbox_artefacts/Release/Standalone/Reelbox [seconds]
#
# Needs Xvfb, xdotool, zenity and sox (scripts/install-dependencies.sh). REELBOX_IDLE_HOLD=<seconds>
# prints the pid and keeps the paused window that long before measuring (to look at its threads);
# REELBOX_IDLE_SCREENSHOT=<file.xwd> saves the screen afterwards (xwd, from x11-apps).
#
# The reference, an empty JUCE window (target reelbox_empty_window), is measured with
#   REELBOX_IDLE_NO_TRACK=1 bench/standalone-idle-cpu.sh build/bench/reelbox_empty_window
# and REELBOX_IDLE_APP_ARGS=--refresh-fallback for the repaint rate the editor sets.
set -euo pipefail

app=$(realpath "$1")
seconds=${2:-20}
display=:$((90 + RANDOM % 100))
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

sox -n -r 44100 -c 2 "$work/tone.wav" synth 60 sine 440 vol 0.5
mkdir -p "$work/home/.config"
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY=$display
# shellcheck disable=SC2086 # the arguments are words
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config "$app" ${REELBOX_IDLE_APP_ARGS:-} >/dev/null 2>&1 &
app_pid=$!
pids+=($app_pid)

window=""
for _ in $(seq 50); do
    window=$(xdotool search --name '^Reelbox$' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.2
done
[[ -n "$window" ]] || { echo "no window" >&2; exit 1; }
sleep 2
if [[ -z "${REELBOX_IDLE_NO_TRACK:-}" ]]; then
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The editor (800 x 500 at first start) fills the window's bottom, one border pixel above its edge.
    editor_x=$X
    editor_y=$((Y + HEIGHT - 501))

    xdotool mousemove $((editor_x + 98)) $((editor_y + 19)) click 1 # +FILE
    chooser=""
    for _ in $(seq 50); do
        chooser=$(xdotool search --name 'Choose a file' 2>/dev/null | head -1 || true)
        [[ -n "$chooser" ]] && break
        sleep 0.2
    done
    [[ -n "$chooser" ]] || { echo "no chooser" >&2; exit 1; }
    sleep 1
    xdotool windowfocus --sync "$chooser"
    xdotool key --window "$chooser" ctrl+l
    sleep 0.5
    xdotool type --window "$chooser" --delay 20 "$work/tone.wav"
    xdotool key --window "$chooser" Return
    sleep 2
    xdotool mousemove $((editor_x + 200)) $((editor_y + 68)) click 1 # the first row
fi
# The pointer leaves the window, so that no hover effect or tooltip counts.
xdotool mousemove 1270 1010
sleep 3

if [[ -n "${REELBOX_IDLE_HOLD:-}" ]]; then echo "pid $app_pid"; sleep "$REELBOX_IDLE_HOLD"; fi
# Time on a CPU, in nanoseconds, summed over the process's threads (schedstat is exact; the tick
# counts of /proc/<pid>/stat are sampled and scatter by a tenth of a percent over a minute).
cpu_ns() { cat /proc/"$app_pid"/task/*/schedstat | awk '{sum += $1} END {printf "%d", sum}'; }
before=$(cpu_ns)
sleep "$seconds"
after=$(cpu_ns)
echo "$(basename "$app"): $(echo "scale=3; ($after - $before) / 1000000" | bc) ms on a CPU in $seconds s = $(echo "scale=2; ($after - $before) / ($seconds * 10000000)" | bc) % of one core"
if [[ -n "${REELBOX_IDLE_SCREENSHOT:-}" ]]; then
    xwd -root -silent > "$REELBOX_IDLE_SCREENSHOT"
fi
