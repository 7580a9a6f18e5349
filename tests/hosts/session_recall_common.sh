# Shared by the Ardour session checks (check_session_recall.sh, check_old_session.sh,
# check_timeline_bounce.sh, check_preview_bus.sh and the maker of
# their fixture): a throw-away HOME with the plug-in installed and scanned, an export preset, the two
# test tracks, ardour7-lua runs that survive its teardown aborts, and the renderer's reference.
# Source it after setting vst3_bundle, renderer (may be empty) and script_dir.
#
# Ardour 7.3's ardour7-lua aborts now and then at exit after an export with any JUCE plug-in (heap
# corruption reported by glibc during teardown), and its first run in a fresh configuration does
# not list the plug-in its scanner just cached. A run that printed its result and then aborted
# counts; one that failed before is run again (at most five times).

readonly ardour_lib=/usr/lib/ardour7
# VST + the plug-in code + the name, as the plug-in's VST3 class ID (see check_plugin_hosts.sh).
readonly class_id=565354726C62787265656C626F780000
readonly export_seconds=4

recall_check_tools() {
    local missing=() tool
    for tool in ardour7-lua "$ardour_lib/ardour-vst3-scanner" sox python3 timeout; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if ((${#missing[@]})); then
        echo "missing tools: ${missing[*]} (Debian packages: ardour sox python3)" >&2
        return 1
    fi
}

# Sets sandbox (removed at exit) from the mktemp template, points HOME and the XDG folders into it,
# installs and scans the plug-in and writes the export preset.
recall_sandbox() { # mktemp template
    sandbox=$(mktemp -d "$1") || return 1
    trap 'rm -rf "$sandbox"' EXIT
    export HOME="$sandbox/home"
    export XDG_CONFIG_HOME="$sandbox/config"
    export XDG_CACHE_HOME="$sandbox/cache"
    export XDG_DATA_HOME="$sandbox/data"
    unset VST3_PATH LV2_PATH VST_PATH LXVST_PATH
    mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" \
        "$sandbox/music" "$sandbox/export"
    cp -r "$vst3_bundle" "$HOME/.vst3/Reelbox.vst3"
    # Ardour takes a cache written in the same second as the module for stale.
    touch -d "-10 seconds" "$HOME/.vst3/Reelbox.vst3" "$HOME/.vst3/Reelbox.vst3/Contents/x86_64-linux/Reelbox.so"

    # 32-bit float WAV without dither or normalisation (a format Ardour ships), under an id of our own.
    cat >"$XDG_CONFIG_HOME/ardour7/export/reelbox-recall.preset" <<'PRESET'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="6f1e2d0a-5b7c-4c1e-9a55-2f6f0c1d7e31" name="Reelbox recall test">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="timespan" enabled="1"/>
  </ExportFilename>
</ExportPreset>
PRESET

    LD_LIBRARY_PATH="$ardour_lib" timeout 120 "$ardour_lib/ardour-vst3-scanner" -f "$HOME/.vst3/Reelbox.vst3" \
        >"$sandbox/scan.log" 2>&1 || { cat "$sandbox/scan.log"; return 1; }
}

# The two tracks the saved states play: one.wav (1 s at 440 Hz) and two.wav (1.5 s at 660 Hz).
recall_tracks() {
    one="$sandbox/music/one.wav"
    two="$sandbox/music/two.wav"
    sox -n -r 48000 -c 2 -b 24 "$one" synth 1.0 sine 440 gain -6 &&
        sox -n -r 48000 -c 2 -b 24 "$two" synth 1.5 sine 660 gain -9
}

# Runs an ardour7-lua script until it prints its marker; the run's output is in $sandbox/LABEL.log.
run_ardour() { # label script marker
    local attempt status
    for attempt in 1 2 3 4 5; do
        REELBOX_SESSION_DIR="$sandbox/session" REELBOX_EXPORT_DIR="$sandbox/export" \
            REELBOX_EXPORT_SECONDS=$export_seconds timeout 300 ardour7-lua "$2" >"$sandbox/$1.log" 2>&1
        status=$?
        if grep -q "^$3\$" "$sandbox/$1.log"; then
            ((status == 0)) && return 0
            echo "$1: Ardour ended with status $status after its work (attempt $attempt)"
            # The plug-in writes data.xml as it closes: an export whose teardown aborted is run again.
            [[ "$1" != export ]] && return 0
            continue
        fi
        echo "$1: attempt $attempt ended with status $status before its work; output:"
        grep -v "midnam\|patchfile\|^\^\|^$" "$sandbox/$1.log" | tail -n 5 | sed 's/^/  | /'
        [[ "$1" == create ]] && rm -rf "$sandbox/session"
    done
    return 1
}

# Exports the session, then checks that the plug-in stored the second track's cue point (carried
# only by the state) in this user's data.xml and that the export is the renderer's output of the
# two tracks, sample for sample.
recall_export_and_compare() {
    run_ardour export "$script_dir/session_recall_export.lua" "exported" || return 1
    local block exported data_xml
    block=$(sed -n 's/^block \([0-9]*\)$/\1/p' "$sandbox/export.log" | head -n 1)
    exported="$sandbox/export/recall.wav"
    [[ -f "$exported" && -n "$block" ]] || { echo "no export (or no block size) in the log"; return 1; }
    echo "Ardour exported $export_seconds s in blocks of $block samples"

    # The cue point the state carried is now in this user's data.xml, which the renderer reads.
    data_xml="$XDG_CONFIG_HOME/ZelvarLabs/Reelbox/data.xml"
    [[ -f "$data_xml" ]] || data_xml=$(find "$sandbox" -name data.xml -print -quit)
    if ! grep -q "name=\"$two\" cue=\"0.5\"" "$data_xml" 2>/dev/null; then
        echo "data.xml does not hold the cue point the state carried:"
        cat "$data_xml" 2>/dev/null
        return 1
    fi

    printf '<?xml version="1.0" encoding="UTF-8"?>\n<playlist><file name="%s"/><file name="%s"/></playlist>\n' \
        "$one" "$two" >"$sandbox/list.xml"
    "$renderer" "$sandbox/list.xml" --rate 48000 --bits 32 --gap 0.5 --block "$block" -o "$sandbox/reference.wav" \
        >"$sandbox/render.log" 2>&1 || { cat "$sandbox/render.log"; return 1; }
    tail -n 1 "$sandbox/render.log"
    python3 "$script_dir/session_recall_tools.py" compare "$sandbox/reference.wav" "$exported" 0.000001
}
