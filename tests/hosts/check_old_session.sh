#!/usr/bin/env bash
# An Ardour session saved with the previous version (old_session/, see make_old_session_fixture.sh:
# Reelbox 2.1.0 as a VST3 without MIDI output, its state a two-track playlist with HOST on) reopens
# with this build: the plug-in is found in the session, restores its state and plays, and the
# export is the renderer's output of the same playlist, sample for sample. Everything runs in a
# throw-away HOME (see session_recall_common.sh).
#
# Usage: check_old_session.sh VST3_BUNDLE RENDERER

set -uo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 VST3_BUNDLE RENDERER" >&2
    exit 2
fi
vst3_bundle=$(realpath -e "$1") || exit 2
renderer=$(realpath -e "$2") || exit 2
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly vst3_bundle renderer script_dir
readonly fixture="$script_dir/old_session"
source "$script_dir/session_recall_common.sh"

recall_check_tools || exit 1
# The same template as the fixture's folder: a name of the same length takes its place in the state.
recall_sandbox /tmp/reelbox-old-session.XXXXXX || exit 1
recall_tracks || exit 1
mkdir -p "$sandbox/session" || exit 1
cp "$fixture/recall.ardour" "$sandbox/session/" || exit 1
python3 "$script_dir/session_recall_tools.py" relocate "$sandbox/session/recall.ardour" \
    "$(cat "$fixture/sandbox-folder")" "$sandbox" || exit 1

recall_export_and_compare
