#!/usr/bin/env bash
# Builds the plug-ins and the renderer, installs the plug-ins into the user's plug-in folders
# (~/.vst3, ~/.lv2, ~/.vst), then renders a demo playlist of generated tagged WAV files with
# reelbox-render and prints the table, the rendered file, its picture and the installed plug-ins.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

build_dir=${REELBOX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)" --target Reelbox_All reelbox-render reelbox-make-demo

artefacts="$build_dir/Reelbox_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.vst" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Reelbox.vst3" "$HOME/.lv2/Reelbox.lv2"
cp -R "$artefacts/VST3/Reelbox.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Reelbox.lv2" "$HOME/.lv2/"
cp "$artefacts/VST/libReelbox.so" "$HOME/.vst/Reelbox.so"
cp "$artefacts/Standalone/Reelbox" "$HOME/.local/bin/Reelbox"

echo
echo "Installed plug-ins:"
echo "  VST3        $HOME/.vst3/Reelbox.vst3"
echo "  LV2         $HOME/.lv2/Reelbox.lv2"
echo "  VST 2.4     $HOME/.vst/Reelbox.so"
echo "  Standalone  $HOME/.local/bin/Reelbox"

demo_dir="$build_dir/demo"
rm -rf "$demo_dir"
playlist=$("$build_dir/apps/reelbox-make-demo" "$demo_dir")
echo
echo "Rendering the demo playlist $playlist"
"$build_dir/apps/reelbox-render" "$playlist" -o "$demo_dir/demo-render.wav" --rate 48000 --gap 1 \
    --plot "$demo_dir/demo-render.png"
echo
echo "Rendered file: $(cd "$demo_dir" && pwd)/demo-render.wav"
echo "Its picture:   $(cd "$demo_dir" && pwd)/demo-render.png"
echo "Renderer:      $(cd "$build_dir/apps" && pwd)/reelbox-render (see --help)"
