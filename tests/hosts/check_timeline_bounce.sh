#!/usr/bin/env bash
# Timeline mode in a real host: an Ardour session (headless ardour7-lua) whose Reelbox (VST3) state
# has HOST on in timeline mode exports ranges that start in the middle of the show (inside the
# second track, inside the gap before it), and each export must be the renderer's --from/--to
# output of the same range, sample for sample. Everything runs in a throw-away HOME (see
# session_recall_common.sh).
#
# Usage: check_timeline_bounce.sh VST3_BUNDLE RENDERER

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

recall_check_tools || exit 1
recall_sandbox "${TMPDIR:-/tmp}/reelbox-timeline.XXXXXX" || exit 1
recall_tracks || exit 1
run_ardour create "$script_dir/session_recall_create.lua" "session saved" || exit 1

# one.wav (1 s), the gap (0.5 s), two.wav from its cue at 0.5 s (1 s), the gap: on the timeline the
# second track plays from 1.5 s to 2.5 s.
state="<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0.5\">"
state+="<playlist current=\"0\" volume=\"1\" looping=\"0\" quality=\"standard\" followHost=\"1\" timeline=\"1\">"
state+="<file name=\"$one\" cue=\"0\" p1=\"0\" p2=\"0\"/><file name=\"$two\" cue=\"0.5\" p1=\"0\" p2=\"0\"/>"
state+="</playlist></MYPLUGINSETTINGS>"
python3 "$script_dir/session_recall_tools.py" set-state "$sandbox/session/recall.ardour" "$class_id" "$state" ||
    exit 1
printf '<?xml version="1.0" encoding="UTF-8"?>\n<playlist><file name="%s"/><file name="%s"/></playlist>\n' \
    "$one" "$two" >"$sandbox/list.xml"

failures=0
for from in 1.75 1.2; do
    export REELBOX_EXPORT_FROM_SAMPLE=$(python3 -c "print(round($from * 48000))")
    rm -f "$sandbox/export/bounce.wav"
    run_ardour export "$script_dir/timeline_bounce_export.lua" "exported" || exit 1
    block=$(sed -n 's/^block \([0-9]*\)$/\1/p' "$sandbox/export.log" | head -n 1)
    [[ -f "$sandbox/export/bounce.wav" && -n "$block" ]] || { echo "no export (or no block size)"; exit 1; }
    to=$(python3 -c "print($from + $export_seconds)")
    echo "Ardour bounced $from s to $to s of the timeline in blocks of $block samples"
    "$renderer" "$sandbox/list.xml" --rate 48000 --bits 32 --gap 0.5 --block "$block" --from "$from" --to "$to" \
        -o "$sandbox/reference.wav" >"$sandbox/render.log" 2>&1 || { cat "$sandbox/render.log"; exit 1; }
    python3 "$script_dir/session_recall_tools.py" compare "$sandbox/reference.wav" "$sandbox/export/bounce.wav" 0 ||
        failures=$((failures + 1))
done
exit $((failures > 0))
