#!/usr/bin/env bash
# Builds the libFuzzer programs (clang-14, build folder build-fuzz) and runs each target for a while.
#   tests/fuzz/run.sh [seconds per target, default 600] [target ...]
# New corpus entries go to build-fuzz/fuzz-work/<target>; a crash, leak or timeout leaves its input in
# build-fuzz/fuzz-artifacts/<target>. Keep every reproducer in tests/fuzz/corpus/<target>/ once it is
# mended: the corpus replay test runs them in every build.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-600}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(state_chunk settings_store midi_map playlist_file config_file audio_file compressed_audio_file number_text m3u_playlist pls_playlist file_markers)
fi

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DREELBOX_FUZZ=ON \
    -DREELBOX_BUILD_PLUGIN=OFF -DREELBOX_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]/#/reelbox_fuzz_}"

for target in "${targets[@]}"; do
    dict=tests/fuzz/xml.dict
    [[ "$target" == audio_file || "$target" == compressed_audio_file || "$target" == file_markers ]] &&
        dict=tests/fuzz/audio.dict
    [[ "$target" == number_text ]] && dict=
    [[ "$target" == m3u_playlist || "$target" == pls_playlist ]] && dict=tests/fuzz/playlist.dict
    mkdir -p "build-fuzz/fuzz-work/$target" "build-fuzz/fuzz-artifacts/$target"
    echo "fuzzing $target for $seconds s"
    "build-fuzz/tests/fuzz/reelbox_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/fuzz-artifacts/$target/" ${dict:+-dict=$dict} \
        "build-fuzz/fuzz-work/$target" "tests/fuzz/corpus/$target"
done
