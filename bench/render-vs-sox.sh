#!/usr/bin/env bash
# Times reelbox-render against sox doing the same job: one hour of 44.1 kHz stereo WAV files
# concatenated and converted to 48 kHz. Usage: bench/render-vs-sox.sh BUILD_DIR [RUNS]
set -euo pipefail

build_dir=${1:?usage: render-vs-sox.sh BUILD_DIR [RUNS]}
runs=${2:-3}
render="$build_dir/apps/reelbox-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

# Twelve five-minute tracks: one hour of audio.
inputs=()
for i in $(seq -w 1 12); do
    file="$work/track$i.wav"
    sox -n -r 44100 -c 2 -b 16 "$file" synth 300 sine $((200 + 10 * 10#$i)) vol 0.3
    inputs+=("$file")
done

{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<playlist>'
    for file in "${inputs[@]}"; do echo "  <file name=\"$file\"/>"; done
    echo '</playlist>'
} > "$work/hour.xml"

time_of() {
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

best_render=""
best_sox=""
for _ in $(seq 1 "$runs"); do
    t=$(time_of "$render" "$work/hour.xml" -o "$work/render.wav" --rate 48000 --bits 16 --gap 0)
    s=$(time_of sox "${inputs[@]}" -r 48000 -b 16 "$work/sox.wav")
    echo "run: reelbox-render ${t}s, sox ${s}s"
    if [[ -z $best_render ]] || (($(echo "$t < $best_render" | bc))); then best_render=$t; fi
    if [[ -z $best_sox ]] || (($(echo "$s < $best_sox" | bc))); then best_sox=$s; fi
done

echo "best of $runs: reelbox-render ${best_render}s, sox ${best_sox}s, ratio $(echo "scale=3; $best_render / $best_sox" | bc)"
