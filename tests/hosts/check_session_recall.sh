#!/usr/bin/env bash
# Session recall in a real host: Ardour's headless ardour7-lua opens a session whose Reelbox (VST3)
# state holds a two-track playlist with HOST on (the second track's cue point carried only by the
# state), exports it, and the export must be the renderer's output of the same playlist and
# settings, sample for sample. Everything runs in a throw-away HOME (see session_recall_common.sh).
#
# Usage: check_session_recall.sh VST3_BUNDLE RENDERER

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
recall_sandbox "${TMPDIR:-/tmp}/reelbox-recall.XXXXXX" || exit 1
recall_tracks || exit 1
run_ardour create "$script_dir/session_recall_create.lua" "session saved" || exit 1

state="<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0.5\">"
state+="<playlist current=\"0\" volume=\"1\" looping=\"0\" quality=\"standard\" followHost=\"1\">"
state+="<file name=\"$one\" cue=\"0\" p1=\"0\" p2=\"0\"/><file name=\"$two\" cue=\"0.5\" p1=\"0\" p2=\"0\"/>"
state+="</playlist></MYPLUGINSETTINGS>"
python3 "$script_dir/session_recall_tools.py" set-state "$sandbox/session/recall.ardour" "$class_id" "$state" ||
    exit 1

recall_export_and_compare
