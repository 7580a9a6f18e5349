#!/usr/bin/env bash
# The standalone app reopens with its playlist: JUCE's standalone holder keeps the plug-in's state in
# ~/.config/Reelbox.settings ("filterState") and restores it at start. The app is started under Xvfb
# with a state whose only entry carries a cue point, and stopped with SIGINT; the cue point must then
# be in the user's data.xml, which only the restored playlist could have put there. Runs in a
# throw-away HOME.
#
# Usage: check_standalone_recall.sh STANDALONE_EXECUTABLE

set -uo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 STANDALONE_EXECUTABLE" >&2
    exit 2
fi
app=$(realpath -e "$1") || exit 2
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

for tool in xvfb-run sox python3 timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing tool: $tool (Debian packages: xvfb sox python3)" >&2; exit 1; }
done

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/reelbox-standalone.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
mkdir -p "$HOME/.config" "$sandbox/music"

track="$sandbox/music/track.wav"
sox -n -r 48000 -c 2 -b 16 "$track" synth 0.5 sine 440 gain -6 || exit 1
state="<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0.5\"><playlist current=\"0\">"
state+="<file name=\"$track\" cue=\"0.25\" p1=\"0\" p2=\"0\"/></playlist></MYPLUGINSETTINGS>"
python3 "$script_dir/session_recall_tools.py" standalone-settings "$HOME/.config/Reelbox.settings" "$state" || exit 1

# SIGINT makes a JUCE app quit through its message loop, so the processor is destroyed in order and
# writes data.xml.
timeout 120 xvfb-run -a sh -c '"$1" >"$2" 2>&1 & pid=$!; sleep 5; kill -INT $pid; wait $pid' sh "$app" \
    "$sandbox/app.log"
data_xml="$HOME/.config/ZelvarLabs/Reelbox/data.xml"
if grep -q "name=\"$track\" cue=\"0.25\"" "$data_xml" 2>/dev/null; then
    echo "the standalone app restored its playlist: data.xml holds the entry's cue point"
    exit 0
fi
echo "data.xml does not hold the restored entry's cue point:"
cat "$data_xml" 2>/dev/null
tail -n 20 "$sandbox/app.log"
exit 1
