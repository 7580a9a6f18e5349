#!/usr/bin/env bash
# The preview output in a real host: an Ardour session (headless ardour7-lua) with Reelbox (VST3) on
# a bus whose plug-in outputs 3-4 (the "Preview" bus) feed a bus of their own, and the master grown
# to four channels: 1-2 from the main output, 3-4 from the preview bus. The restored state has HOST
# on, the preview at half volume and OSC on; once the session is loaded the script sends
# /reelbox/preview with oscsend, and Ardour exports. Channels 1-2 must be the renderer's output of
# the playlist over the export's length, sample for sample (the preview leaves the main output as it
# was); channels 3-4 must
# be the first file at half volume, exactly, from wherever the preview had got to when the export
# began. Everything runs in a throw-away HOME.
#
# Usage: check_preview_bus.sh VST3_BUNDLE RENDERER

set -uo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 VST3_BUNDLE RENDERER" >&2
    exit 2
fi
vst3_bundle=$(realpath -e "$1") || exit 2
renderer=$(realpath -e "$2") || exit 2
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly vst3_bundle renderer script_dir
source "$script_dir/session_recall_common.sh"
# Longer than the other checks' exports: the preview plays on from before the export begins.
readonly preview_export_seconds=6

recall_check_tools || exit 1
command -v oscsend >/dev/null 2>&1 || { echo "missing tool: oscsend (Debian package: liblo-tools)" >&2; exit 1; }
recall_sandbox "${TMPDIR:-/tmp}/reelbox-preview.XXXXXX" || exit 1
[[ -n "${REELBOX_KEEP_SANDBOX:-}" ]] && trap - EXIT
export REELBOX_SESSION_DIR="$sandbox/session" REELBOX_EXPORT_DIR="$sandbox/export"
export REELBOX_EXPORT_SECONDS=$preview_export_seconds

# A sweep, so that every frame of the first file is told from every other; float samples, so that
# half of each is exact.
one="$sandbox/music/one.wav"
two="$sandbox/music/two.wav"
# It is long: the preview starts in real time, some seconds before the export begins.
sox -n -r 48000 -c 2 -b 32 -e floating-point "$one" synth 30.0 sine 300-3000 gain -6 || exit 1
sox -n -r 48000 -c 2 -b 32 -e floating-point "$two" synth 1.5 sine 660 gain -9 || exit 1

run_ardour create "$script_dir/preview_bus_create.lua" "session saved" || exit 1
grep "^outputs" "$sandbox/create.log"

port=$((20000 + RANDOM % 20000))
state="<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0.5\">"
state+="<playlist current=\"0\" volume=\"1\" looping=\"0\" quality=\"standard\" followHost=\"1\""
state+=" previewVolume=\"0.5\" osc=\"1\" oscPort=\"$port\">"
state+="<file name=\"$one\" cue=\"0\" p1=\"0\" p2=\"0\"/><file name=\"$two\" cue=\"0.5\" p1=\"0\" p2=\"0\"/>"
state+="</playlist></MYPLUGINSETTINGS>"
python3 "$script_dir/session_recall_tools.py" set-state "$sandbox/session/preview.ardour" "$class_id" "$state" ||
    exit 1

exported=0
for attempt in 1 2 3; do
    rm -f "$sandbox/export/preview.wav"
    timeout 300 ardour7-lua "$script_dir/preview_bus_export.lua" >"$sandbox/export.log" 2>&1 &
    ardour=$!
    for _ in $(seq 1 600); do
        grep -q "^ready$" "$sandbox/export.log" && break
        kill -0 $ardour 2>/dev/null || break
        sleep 0.1
    done
    oscsend 127.0.0.1 "$port" /reelbox/preview i 1
    wait $ardour
    # Ardour 7.3 aborts now and then at exit after an export with any JUCE plug-in: what it
    # printed counts.
    grep -q "^exported$" "$sandbox/export.log" && [[ -f "$sandbox/export/preview.wav" ]] && { exported=1; break; }
    echo "export: attempt $attempt did not export; output:"
    grep -v "midnam\|patchfile\|^\^\|^$" "$sandbox/export.log" | tail -n 5 | sed 's/^/  | /'
done
((exported)) || exit 1
block=$(sed -n 's/^block \([0-9]*\)$/\1/p' "$sandbox/export.log" | head -n 1)
echo "Ardour exported $preview_export_seconds s of four channels in blocks of $block samples"

printf '<?xml version="1.0" encoding="UTF-8"?>\n<playlist><file name="%s"/><file name="%s"/></playlist>\n' \
    "$one" "$two" >"$sandbox/list.xml"
"$renderer" "$sandbox/list.xml" --rate 48000 --bits 32 --gap 0.5 --block "$block" -o "$sandbox/reference.wav" \
    >"$sandbox/render.log" 2>&1 || { cat "$sandbox/render.log"; exit 1; }

echo "main output (channels 1-2) against the renderer:"
python3 "$script_dir/session_recall_tools.py" compare-channels "$sandbox/reference.wav" \
    "$sandbox/export/preview.wav" 0 0 || exit 1
echo "preview output (channels 3-4) against the first file at half volume:"
python3 "$script_dir/session_recall_tools.py" follows "$one" "$sandbox/export/preview.wav" 2 0.5
