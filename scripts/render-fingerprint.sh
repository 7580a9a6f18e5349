#!/usr/bin/env bash
# Renders the demo playlist and a show playlist (crossfade, loudness target, High quality over FLAC,
# Ogg, 24-bit AIFF and WAV) with the built renderer and prints their sha256: a refactoring that
# must not change what is heard shows the same two sums before and after. Usage:
#   scripts/render-fingerprint.sh [build dir] [fixture dir]
# (defaults: build, build/fingerprint-fixture). The show's files are made once and kept in the
# fixture folder, since an Ogg encoder's output differs from run to run: compare renders made from
# the same fixture folder (pass it to both builds). HOME points into a folder of its own, so the
# user's data.xml plays no part.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${1:-build}" && pwd)
fixture=${2:-$build_dir/fingerprint-fixture}
mkdir -p "$fixture"
fixture=$(cd "$fixture" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/home"
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config"

"$build_dir/apps/reelbox-make-demo" "$out/demo" > "$out/playlist-path.txt"
if [[ ! -f "$fixture/t4.wav" ]]; then
    n=0
    for wav in "$out"/demo/*.wav; do
        n=$((n + 1))
        case $n in
            1) sox "$wav" "$fixture/t1.flac" ;;
            2) sox "$wav" "$fixture/t2.ogg" ;;
            3) sox "$wav" -b 24 "$fixture/t3.aiff" ;;
            *) cp "$wav" "$fixture/t$n.wav" ;;
        esac
    done
fi

"$build_dir/apps/reelbox-render" "$(cat "$out/playlist-path.txt")" -o "$out/demo-render.wav" --rate 48000 \
    --gap 1 > /dev/null 2>&1
"$build_dir/apps/reelbox-render" "$fixture/t1.flac" "$fixture/t2.ogg" "$fixture/t3.aiff" "$fixture/t4.wav" \
    --crossfade 2 --normalize -16 --quality high -o "$out/show-render.wav" > /dev/null 2>&1
(cd "$out" && sha256sum demo-render.wav show-render.wav)
