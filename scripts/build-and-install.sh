#!/usr/bin/env bash
# Builds the plug-ins and the renderer, installs the plug-ins into the user's plug-in folders
# (~/.vst3, ~/.lv2, ~/.vst) and prints what was installed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

build_dir=${REELBOX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)" --target Reelbox_All

artefacts="$build_dir/Reelbox_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.vst" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Reelbox.vst3" "$HOME/.lv2/Reelbox.lv2"
cp -R "$artefacts/VST3/Reelbox.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Reelbox.lv2" "$HOME/.lv2/"
cp "$artefacts/VST/libReelbox.so" "$HOME/.vst/Reelbox.so"
cp "$artefacts/Standalone/Reelbox" "$HOME/.local/bin/Reelbox"

echo
echo "Installed:"
echo "  VST3        $HOME/.vst3/Reelbox.vst3"
echo "  LV2         $HOME/.lv2/Reelbox.lv2"
echo "  VST 2.4     $HOME/.vst/Reelbox.so"
echo "  Standalone  $HOME/.local/bin/Reelbox"
