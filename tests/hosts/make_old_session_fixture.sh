#!/usr/bin/env bash
# Makes the fixture of check_old_session.sh with a build of an earlier version: an Ardour session
# whose Reelbox (VST3) state that version restored and saved itself, holding the same two-track
# playlist with HOST on as check_session_recall.sh. The tracks lie in a /tmp folder made by mktemp,
# whose name the fixture records (sandbox-folder): the check makes one of the same length and puts
# its name in the state's place.
#
# Usage: make_old_session_fixture.sh VST3_BUNDLE FIXTURE_FOLDER

set -uo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 VST3_BUNDLE FIXTURE_FOLDER" >&2
    exit 2
fi
vst3_bundle=$(realpath -e "$1") || exit 2
fixture=$2
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
renderer=
readonly vst3_bundle fixture script_dir renderer
source "$script_dir/session_recall_common.sh"

recall_check_tools || exit 1
recall_sandbox /tmp/reelbox-old-session.XXXXXX || exit 1
recall_tracks || exit 1
run_ardour create "$script_dir/session_recall_create.lua" "session saved" || exit 1

state="<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0.5\">"
state+="<playlist current=\"0\" volume=\"1\" looping=\"0\" quality=\"standard\" followHost=\"1\">"
state+="<file name=\"$one\" cue=\"0\" p1=\"0\" p2=\"0\"/><file name=\"$two\" cue=\"0.5\" p1=\"0\" p2=\"0\"/>"
state+="</playlist></MYPLUGINSETTINGS>"
python3 "$script_dir/session_recall_tools.py" set-state "$sandbox/session/recall.ardour" "$class_id" "$state" ||
    exit 1
run_ardour resave "$script_dir/session_recall_resave.lua" "session saved" || exit 1

mkdir -p "$fixture" || exit 1
cp "$sandbox/session/recall.ardour" "$fixture/" || exit 1
echo "$sandbox" >"$fixture/sandbox-folder"
