#!/usr/bin/env bash
# Times reelbox-render against sox doing the same job: one hour of 44.1 kHz stereo WAV files
# concatenated and converted to 48 kHz, 16 bits. The renderer runs at High quality (libsoxr's HQ
# preset, which is what sox's rate -h uses), so rate -h is the comparison that counts; sox's quick
# resampler (rate -q) is timed too, for scale. A run counts only when the program exits with 0 and
# writes the expected length.
# Usage: bench/render-vs-sox.sh BUILD_DIR [RUNS]
set -euo pipefail

build_dir=${1:?usage: render-vs-sox.sh BUILD_DIR [RUNS]}
runs=${2:-3}
render="$build_dir/apps/reelbox-render"
[[ -x $render ]] || { echo "no renderer at $render: build the reelbox-render target first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

# Twelve five-minute tracks: one hour of audio.
inputs=()
for i in $(seq -w 1 12); do
    file="$work/track$i.wav"
    sox -n -r 44100 -c 2 -b 16 "$file" synth 300 sine $((200 + 10 * 10#$i)) vol 0.3
    inputs+=("$file")
done
expected_seconds=3600

{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<playlist>'
    for file in "${inputs[@]}"; do echo "  <file name=\"$file\"/>"; done
    echo '</playlist>'
} > "$work/hour.xml"

# Runs the command, checks its exit status and the output's length; prints the seconds it took.
time_checked() {
    local label=$1 output=$2
    shift 2
    local start end status=0
    rm -f "$output"
    start=$(date +%s.%N)
    "$@" > "$work/log.txt" 2>&1 || status=$?
    end=$(date +%s.%N)
    if ((status != 0)); then
        echo "$label failed with exit status $status:" >&2
        tail -5 "$work/log.txt" >&2
        exit 1
    fi
    local seconds
    seconds=$(soxi -D "$output")
    # The renderer decides track changes once per block: allow a second of slack.
    if (($(echo "$seconds < $expected_seconds - 1 || $seconds > $expected_seconds + 1" | bc))); then
        echo "$label wrote ${seconds}s of audio, expected ${expected_seconds}s" >&2
        exit 1
    fi
    echo "$end - $start" | bc
}

best() { printf '%s\n' "$@" | sort -g | head -1; }

render_times=()
high_times=()
quick_times=()
for _ in $(seq 1 "$runs"); do
    t=$(time_checked reelbox-render "$work/render.wav" \
        "$render" "$work/hour.xml" -o "$work/render.wav" --rate 48000 --bits 16 --gap 0 --quality high)
    h=$(time_checked "sox rate -h" "$work/sox-h.wav" sox "${inputs[@]}" -b 16 "$work/sox-h.wav" rate -h 48000)
    q=$(time_checked "sox rate -q" "$work/sox-q.wav" sox "${inputs[@]}" -b 16 "$work/sox-q.wav" rate -q 48000)
    echo "run: reelbox-render ${t}s, sox rate -h ${h}s, sox rate -q ${q}s"
    render_times+=("$t")
    high_times+=("$h")
    quick_times+=("$q")
done

r=$(best "${render_times[@]}")
h=$(best "${high_times[@]}")
q=$(best "${quick_times[@]}")
echo "best of $runs: reelbox-render ${r}s (--quality high)"
echo "  vs sox rate -h (high quality): ${h}s, ratio $(echo "scale=3; $r / $h" | bc)"
echo "  vs sox rate -q (quick):        ${q}s, ratio $(echo "scale=3; $r / $q" | bc)"
