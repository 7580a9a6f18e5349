#!/usr/bin/env bash
# Loads the built plug-in in real hosts' loaders and checks what they see:
#   VST3 - Ardour's VST3 scanner
#   VST2 - Ardour's VST2 scanner, plus vst2_probe_host.c, which also reads the versions Ardour does
#          not report and runs a few blocks of audio
#   LV2  - lilv (lv2info) for the description, and jalv on JACK's dummy backend to instantiate
#          and run it
# Every loader runs in a throw-away HOME and XDG folders, so nothing of the real user's is read or
# written. Prints what each loader reported, then every mismatch; exits non-zero if there was one.
#
# Usage: check_plugin_hosts.sh VST3_BUNDLE VST2_SO LV2_BUNDLE

set -uo pipefail

if [[ $# -ne 3 ]]; then
    echo "usage: $0 VST3_BUNDLE VST2_SO LV2_BUNDLE" >&2
    exit 2
fi

vst3_bundle=$(realpath -e "$1") || exit 2
vst2_library=$(realpath -e "$2") || exit 2
lv2_bundle=$(realpath -e "$3") || exit 2
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly vst3_bundle vst2_library lv2_bundle script_dir

readonly expected_name="Reelbox"
readonly expected_vendor="ZelvarLabs"
readonly expected_code="rlbx"
# VST2 hosts store the code as one integer, first character in the top byte: 0x726c6278 = 1919705720.
expected_code_int=0
for ((i = 0; i < 4; ++i)); do
    expected_code_int=$(((expected_code_int << 8) | $(printf '%d' "'${expected_code:i:1}")))
done
readonly expected_code_int
# The project's version, passed by CTest (see tests/hosts/CMakeLists.txt).
readonly expected_version="${REELBOX_EXPECTED_VERSION:?the project version}"
readonly expected_vst2_version="${REELBOX_EXPECTED_VST2_VERSION:?the VST 2.4 version code}"
readonly expected_lv2_uri="https://zelvarlabs.example/plugins/reelbox"
readonly kPlugCategSynth=2

readonly ardour_lib=/usr/lib/ardour7
readonly loader_timeout=120

failures=0
current_loader=""

section() {
    current_loader=$1
    printf '\n===== %s =====\n' "$1"
}

pass() {
    printf '  ok        %-28s %s\n' "$1" "$2"
}

fail() {
    printf '  MISMATCH  [%s] %s\n' "$current_loader" "$1"
    failures=$((failures + 1))
}

expect_eq() { # label actual expected
    if [[ "$2" == "$3" ]]; then
        pass "$1" "$2"
    else
        fail "$1: got '$2', expected '$3'"
    fi
}

expect_contains() { # label haystack needle
    if [[ "$2" == *"$3"* ]]; then
        pass "$1" "$2"
    else
        fail "$1: got '$2', expected it to contain '$3'"
    fi
}

expect_exit_ok() { # label status
    if [[ "$2" == 0 ]]; then
        pass "$1" "exit status 0"
    elif [[ "$2" == 124 ]]; then
        fail "$1: timed out after ${loader_timeout}s"
    elif (($2 > 128 && $2 < 160)); then
        fail "$1: crashed with signal $(($2 - 128)) ($(kill -l $(($2 - 128)) 2>/dev/null || echo '?'))"
    else
        fail "$1: exit status $2"
    fi
}

# Shows a loader's own output, set off from the checks.
indent() {
    sed 's/^/  | /' "$@"
}

# Value of attribute $2 in the XML element line $1, with the entities XML writers produce undone.
xml_attr() {
    local value
    value=$(sed -n "s/.*[[:space:]]$2=\"\\([^\"]*\\)\".*/\\1/p" <<<"$1" | head -n 1)
    value=${value//&quot;/\"}
    value=${value//&apos;/\'}
    value=${value//&lt;/<}
    value=${value//&gt;/>}
    printf '%s' "${value//&amp;/&}"
}

# ---------------------------------------------------------------------------------------------------
# Tools and sandbox

missing=()
for tool in "$ardour_lib/ardour-vst3-scanner" "$ardour_lib/ardour-vst-scanner" lv2info jalv jackd jack_lsp \
    jack_wait "${CC:-cc}" timeout realpath; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "missing tools: ${missing[*]}" >&2
    echo "install the Debian packages: ardour lilv-utils jalv jackd2 lv2-dev build-essential" >&2
    exit 1
fi

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/reelbox-hosts.XXXXXX")
jackd_pid=""
jalv_pid=""

# shellcheck disable=SC2317 # only ever called by the trap
cleanup() {
    exec 9>&-
    [[ -n "$jalv_pid" ]] && kill "$jalv_pid" 2>/dev/null && wait "$jalv_pid" 2>/dev/null
    [[ -n "$jackd_pid" ]] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
    rm -rf "$sandbox"
}
trap cleanup EXIT

export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_CACHE_HOME="$sandbox/cache"
export XDG_DATA_HOME="$sandbox/data"
export XDG_STATE_HOME="$sandbox/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
unset LV2_PATH VST_PATH VST3_PATH LXVST_PATH

# ---------------------------------------------------------------------------------------------------
# VST3, through Ardour's scanner: it loads the module, instantiates the component and writes what it
# found to a cache file.

section "VST3 / ardour-vst3-scanner"
echo "bundle: $vst3_bundle"

LD_LIBRARY_PATH="$ardour_lib" timeout "$loader_timeout" "$ardour_lib/ardour-vst3-scanner" -f -v "$vst3_bundle" \
    >"$sandbox/vst3-scan.log" 2>&1
status=$?
indent "$sandbox/vst3-scan.log"
expect_exit_ok "scanner" "$status"

vst3_cache=$(find "$XDG_CACHE_HOME" -name '*.v3i' -print -quit)
vst3_info=""
[[ -n "$vst3_cache" ]] && vst3_info=$(grep -m 1 '<VST3Info ' "$vst3_cache")
if [[ -z "$vst3_info" ]]; then
    fail "no <VST3Info> in the scanner's cache file (${vst3_cache:-none written})"
else
    # The class ID of a VST3 build that replaces a VST2 one: "VST", the VST2 code, then the first nine
    # characters of the lower-cased name, zero-padded. Hosts match saved VST2 sessions through it.
    expected_uid="565354"
    id_text="${expected_code}${expected_name,,}"
    for ((i = 0; i < 13; ++i)); do
        if ((i < ${#id_text})); then
            expected_uid+=$(printf '%02X' "'${id_text:i:1}")
        else
            expected_uid+="00"
        fi
    done

    expect_eq "name" "$(xml_attr "$vst3_info" name)" "$expected_name"
    expect_eq "vendor" "$(xml_attr "$vst3_info" vendor)" "$expected_vendor"
    expect_eq "uid (VST + '$expected_code' + name)" "$(xml_attr "$vst3_info" uid)" "$expected_uid"
    expect_eq "version" "$(xml_attr "$vst3_info" version)" "$expected_version"
    expect_contains "category" "|$(xml_attr "$vst3_info" category)|" "|Instrument"
    expect_eq "audio inputs" "$(xml_attr "$vst3_info" n_inputs)" 1
    # The main output and the preview output, two channels each.
    expect_eq "audio outputs" "$(xml_attr "$vst3_info" n_outputs)" 4
    expect_eq "MIDI inputs" "$(xml_attr "$vst3_info" n_midi_inputs)" 1
    # MIDI feedback to a controller's lights.
    expect_eq "MIDI outputs" "$(xml_attr "$vst3_info" n_midi_outputs)" 1
fi

# ---------------------------------------------------------------------------------------------------
# VST2, through Ardour's scanner

section "VST2 / ardour-vst-scanner"
echo "library: $vst2_library"

LD_LIBRARY_PATH="$ardour_lib" timeout "$loader_timeout" "$ardour_lib/ardour-vst-scanner" -f -v "$vst2_library" \
    >"$sandbox/vst2-scan.log" 2>&1
status=$?
indent "$sandbox/vst2-scan.log"
expect_exit_ok "scanner" "$status"

vst2_cache=$(find "$XDG_CACHE_HOME" -name '*.v2i' -print -quit)
vst2_info=""
[[ -n "$vst2_cache" ]] && vst2_info=$(grep -m 1 '<VST2Info ' "$vst2_cache")
if [[ -z "$vst2_info" ]]; then
    fail "no <VST2Info> in the scanner's cache file (${vst2_cache:-none written})"
else
    expect_eq "name" "$(xml_attr "$vst2_info" name)" "$expected_name"
    expect_eq "vendor" "$(xml_attr "$vst2_info" creator)" "$expected_vendor"
    expect_eq "unique ID ('$expected_code')" "$(xml_attr "$vst2_info" id)" "$expected_code_int"
    expect_eq "category" "$(xml_attr "$vst2_info" category)" "Instrument"
    expect_eq "is instrument" "$(xml_attr "$vst2_info" is_instrument)" 1
    expect_eq "audio inputs" "$(xml_attr "$vst2_info" n_inputs)" 1
    expect_eq "audio outputs" "$(xml_attr "$vst2_info" n_outputs)" 4
    expect_eq "MIDI inputs" "$(xml_attr "$vst2_info" n_midi_inputs)" 1
    expect_eq "MIDI outputs" "$(xml_attr "$vst2_info" n_midi_outputs)" 1
fi

# ---------------------------------------------------------------------------------------------------
# VST2, through our minimal host: versions, a note and 32 blocks of audio

section "VST2 / vst2_probe_host"

if ! "${CC:-cc}" -std=c11 -O1 -Wall -o "$sandbox/vst2_probe_host" "$script_dir/vst2_probe_host.c" -ldl -lm \
    >"$sandbox/cc.log" 2>&1; then
    indent "$sandbox/cc.log"
    fail "could not compile vst2_probe_host.c"
else
    timeout "$loader_timeout" "$sandbox/vst2_probe_host" "$vst2_library" >"$sandbox/vst2-host.log" 2>&1
    status=$?
    indent "$sandbox/vst2-host.log"
    expect_exit_ok "host" "$status"

    host_value() {
        sed -n "s/^$1=//p" "$sandbox/vst2-host.log" | head -n 1
    }

    expect_eq "entry point" "$(host_value entry_point)" "VSTPluginMain"
    expect_eq "AEffect magic" "$(host_value magic)" "VstP"
    expect_eq "effGetEffectName" "$(host_value name)" "$expected_name"
    expect_eq "effGetVendorString" "$(host_value vendor)" "$expected_vendor"
    expect_eq "uniqueID" "$(host_value unique_id)" "$expected_code_int"
    expect_eq "uniqueID as code" "$(host_value unique_id_fourcc)" "$expected_code"
    expect_eq "AEffect version" "$(host_value version)" "$expected_vst2_version"
    expect_eq "effGetVendorVersion" "$(host_value vendor_version)" "$expected_vst2_version"
    expect_eq "effGetVstVersion" "$(host_value vst_version)" 2400
    expect_eq "effGetPlugCategory" "$(host_value category)" "$kPlugCategSynth"
    expect_eq "effFlagsIsSynth" "$(host_value is_synth)" 1
    expect_eq "numInputs" "$(host_value num_inputs)" 1
    expect_eq "numOutputs (main 1-2, preview 3-4)" "$(host_value num_outputs)" 4
    expect_eq "canDo receiveVstMidiEvent" "$(host_value receives_midi)" 1
    expect_eq "effFlagsCanReplacing" "$(host_value can_replacing)" 1
    expect_eq "blocks processed" "$(host_value processed_blocks)" 32
    expect_eq "output finite" "$(host_value output_finite)" 1
    expect_eq "closed and unloaded" "$(host_value closed)" 1
fi

# ---------------------------------------------------------------------------------------------------
# LV2, through lilv. The loader sees only the bundle under test, plus LV2's core vocabulary (core.lv2) when
# it is installed, which lilv needs to name the plug-in's class.

section "LV2 / lv2info (lilv)"
echo "bundle: $lv2_bundle"

lv2_path="$sandbox/lv2"
mkdir -p "$lv2_path"
ln -s "$lv2_bundle" "$lv2_path/$(basename "$lv2_bundle")"
for lv2_dir in /usr/lib/lv2 /usr/lib/x86_64-linux-gnu/lv2 /usr/local/lib/lv2; do
    if [[ -d "$lv2_dir/core.lv2" ]]; then
        ln -s "$lv2_dir/core.lv2" "$lv2_path/core.lv2"
        break
    fi
done
export LV2_PATH="$lv2_path"

timeout "$loader_timeout" lv2info "$expected_lv2_uri" >"$sandbox/lv2info.log" 2>&1
status=$?
lv2_found=$status
indent "$sandbox/lv2info.log"
expect_exit_ok "lv2info" "$status"

# lv2info prints no versions, but lilv writes out everything it parsed about the plug-in.
timeout "$loader_timeout" lv2info -p "$sandbox/lv2-description.ttl" "$expected_lv2_uri" >/dev/null 2>&1
touch "$sandbox/lv2-description.ttl"
description=$(cat "$sandbox/lv2-description.ttl")

lv2_field() {
    sed -n "s/^[[:space:]]*$1:[[:space:]]*//p" "$sandbox/lv2info.log" | head -n 1
}

# Counts ports whose "Type:" lines include every URI fragment given.
count_ports() {
    awk -v want="$*" '
        function flush() { if (in_port) { ok = 1; for (i in needed) if (!(needed[i] in seen)) ok = 0; n += ok } }
        BEGIN { split(want, needed, " ") }
        /^[[:space:]]*Port [0-9]+:/ { flush(); in_port = 1; in_type = 0; delete seen; next }
        /^[[:space:]]*Type:/ { in_type = 1; sub(/^[[:space:]]*Type:[[:space:]]*/, "") }
        /^[[:space:]]*[A-Z][A-Za-z ]*:([[:space:]]|$)/ && !/^[[:space:]]*Type:/ { in_type = 0 }
        in_type { gsub(/[[:space:]]/, ""); for (i in needed) if (index($0, needed[i])) seen[needed[i]] = 1 }
        END { flush(); print n + 0 }
    ' "$sandbox/lv2info.log"
}

expect_eq "URI" "$(head -n 1 "$sandbox/lv2info.log")" "$expected_lv2_uri"
expect_eq "name" "$(lv2_field Name)" "$expected_name"
expect_eq "author" "$(lv2_field Author)" "$expected_vendor"
if [[ -e "$lv2_path/core.lv2" ]]; then
    expect_eq "class" "$(lv2_field Class)" "Instrument Plugin"
fi
expect_contains "class in description" "$(grep -o 'lv2:InstrumentPlugin' <<<"$description" | head -n 1)" \
    "InstrumentPlugin"
expect_eq "version (doap:revision)" "$(sed -n 's/.*doap:revision "\([^"]*\)".*/\1/p' <<<"$description")" \
    "$expected_version"
expect_eq "lv2:minorVersion" "$(sed -n 's/.*lv2:minorVersion \([0-9]*\).*/\1/p' <<<"$description")" 1
expect_eq "lv2:microVersion" "$(sed -n 's/.*lv2:microVersion \([0-9]*\).*/\1/p' <<<"$description")" 0
expect_eq "audio input ports" "$(count_ports lv2core#AudioPort lv2core#InputPort)" 1
expect_eq "audio output ports" "$(count_ports lv2core#AudioPort lv2core#OutputPort)" 4
# Sessions store ports by symbol: the main output's keep theirs, the preview's come after them.
for symbol in audio_in_1 audio_out_1 audio_out_2 audio_out_3 audio_out_4 in out; do
    expect_contains "port symbol $symbol" "$(grep -o "lv2:symbol \"$symbol\"" <<<"$description" | head -n 1)" \
        "\"$symbol\""
done
expect_eq "atom input ports" "$(count_ports atom#AtomPort lv2core#InputPort)" 1
expect_contains "atom input takes MIDI" "$(grep -o 'midi#MidiEvent\|midi:MidiEvent' <<<"$description" | head -n 1)" \
    "MidiEvent"
# The atom output (JUCE's, always there) carries MIDI feedback as well: the input's and the output's.
expect_eq "atom ports with MIDI" "$(grep -c 'midi#MidiEvent\|midi:MidiEvent' <<<"$description")" 2

# ---------------------------------------------------------------------------------------------------
# LV2, instantiated and run by jalv on a private JACK server with the dummy backend (no sound card).
# jalv quits when its standard input closes, which is how the run is ended.

section "LV2 / jalv on JACK dummy backend"

export JACK_DEFAULT_SERVER="reelbox-hosts-$$"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1
readonly client="reelbox_check_$$"

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$sandbox/jackd.log" 2>&1 &
jackd_pid=$!

if ((lv2_found != 0)); then
    fail "not run: lilv could not load the plug-in's description"
elif ! timeout 30 jack_wait -w -t 20 >/dev/null 2>&1; then
    indent "$sandbox/jackd.log"
    fail "the JACK dummy server did not start"
else
    mkfifo "$sandbox/jalv.stdin"
    timeout "$loader_timeout" jalv -x -n "$client" "$expected_lv2_uri" <"$sandbox/jalv.stdin" \
        >"$sandbox/jalv.log" 2>&1 &
    jalv_pid=$!
    exec 9>"$sandbox/jalv.stdin"

    ports=""
    for _ in $(seq 1 100); do
        kill -0 "$jalv_pid" 2>/dev/null || break
        ports=$(jack_lsp -t -p "$client:" 2>/dev/null)
        [[ "$ports" == *"$client:"* ]] && break
        sleep 0.2
    done

    # Let the dummy backend drive the plug-in's run() for a couple of seconds before asking again.
    sleep 2
    kill -0 "$jalv_pid" 2>/dev/null && ports=$(jack_lsp -t -p "$client:" 2>/dev/null)

    exec 9>&-
    wait "$jalv_pid"
    status=$?
    jalv_pid=""

    indent "$sandbox/jalv.log"
    echo
    echo "  JACK ports while running:"
    indent <<<"$ports"
    expect_exit_ok "jalv" "$status"

    # jack_lsp -t -p prints each port, then its properties line, then its type line.
    count_jack_ports() { # direction type
        awk -v dir="$1" -v type="$2" '
            /^[^[:space:]]/ { props = ""; kind = ""; next }
            /properties:/ { props = $0; next }
            { if (index(props, dir ",") && index($0, type)) n++ }
            END { print n + 0 }
        ' <<<"$ports"
    }

    expect_contains "instantiated plug-in" "$(grep -m 1 '^Plugin:' "$sandbox/jalv.log")" "$expected_lv2_uri"
    expect_contains "ran with a block length" "$(grep -m 1 '^Block length:' "$sandbox/jalv.log")" "frames"
    expect_eq "JACK audio inputs" "$(count_jack_ports input audio)" 1
    expect_eq "JACK audio outputs" "$(count_jack_ports output audio)" 4
    expect_eq "JACK MIDI inputs" "$(count_jack_ports input midi)" 1
    expect_eq "JACK MIDI outputs" "$(count_jack_ports output midi)" 1
fi

# ---------------------------------------------------------------------------------------------------

echo
if ((failures)); then
    echo "host check: FAILED, $failures mismatch(es); see the MISMATCH lines above"
    exit 1
fi
echo "host check: all loaders reported the expected plug-in"
exit 0
