#!/usr/bin/env bash
# The LV2 editor inside jalv.gtk3 (whose window embeds it through suil's X11-in-GTK wrapper), on a
# virtual display (Xvfb) and a private JACK server with the dummy backend, driven as a user would:
#  - size: the host's window, made larger with the editor's corner, can be made smaller again with
#    its own edge, down to the editor's smallest size (700 x 400) and no further;
#  - focus: after the +FILE chooser closes, keys reach the editor without a click into it.
# Runs in a throw-away HOME. With REELBOX_EVIDENCE=<folder> it saves screenshots (PNG) there.
#
# Usage: check_lv2_window.sh LV2_FOLDER (the folder that holds Reelbox.lv2)

set -uo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 LV2_FOLDER" >&2
    exit 2
fi
lv2_folder=$(realpath -e "$1") || exit 2
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly uri="https://zelvarlabs.example/plugins/reelbox"
readonly minimum_width=700 minimum_height=400

for tool in Xvfb openbox jalv.gtk3 jackd jack_wait xdotool xwininfo xprop xwd zenity sox python3 timeout; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "missing tool: $tool (Debian packages: xvfb openbox jalv jackd2 xdotool x11-utils x11-apps zenity sox python3)" >&2
        exit 1
    }
done

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/reelbox-lv2-window.XXXXXX")
pids=()
# shellcheck disable=SC2317 # only ever called by the trap
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null; done
    rm -rf "$sandbox"
}
trap cleanup EXIT

export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/config" XDG_CACHE_HOME="$sandbox/cache" XDG_DATA_HOME="$sandbox/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
export LV2_PATH="$lv2_folder"
export JACK_DEFAULT_SERVER="reelbox-lv2-window-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
export NO_AT_BRIDGE=1 GTK_A11Y=none

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

wait_for_window() { # name pattern -> window id
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [[ -n "$id" ]] && break
        sleep 0.2
    done
    printf '%s' "$id"
}
size_of() { # window id -> "W H"
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
    echo "$WIDTH $HEIGHT"
}
# The editor's own window: the one inside the host's window that carries a size hint with a minimum
# (suil's and GTK's windows carry none).
editor_window() { # host window id -> the embedded editor's window id, or nothing
    local child
    for child in $(xwininfo -children -tree -id "$1" | awk '/^ +0x/ {print $1}'); do
        if xprop -id "$child" WM_NORMAL_HINTS 2>/dev/null | grep -q "program specified minimum size"; then
            echo "$child"
            return
        fi
    done
}
editor_size() { # host window id -> "W H" of the embedded editor, or nothing
    local child
    child=$(editor_window "$1")
    [[ -n "$child" ]] && xwininfo -id "$child" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}'
}
screenshot() { # name -> <evidence folder>/<name>.png
    [[ -n "${REELBOX_EVIDENCE:-}" ]] || return 0
    mkdir -p "$REELBOX_EVIDENCE"
    xwd -root -silent >"$sandbox/screen.xwd" && python3 "$script_dir/xwd_to_png.py" "$sandbox/screen.xwd" "$REELBOX_EVIDENCE/$1.png"
}

display=:$((100 + $$ % 400))
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >"$sandbox/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
# A window manager, as on any desktop: it resizes the host's window within the host's size limits.
openbox >"$sandbox/openbox.log" 2>&1 &
pids+=($!)
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$sandbox/jackd.log" 2>&1 &
pids+=($!)
timeout 30 jack_wait -w -t 20 >/dev/null 2>&1 || { cat "$sandbox/jackd.log"; echo "FAIL: JACK did not start"; exit 1; }

jalv.gtk3 -n reelbox_window "$uri" >"$sandbox/jalv.log" 2>&1 &
pids+=($!)
host=$(wait_for_window '^Reelbox$')
[[ -n "$host" ]] || { cat "$sandbox/jalv.log"; echo "FAIL: jalv.gtk3 showed no window"; exit 1; }
sleep 2

# --- size -----------------------------------------------------------------------------------------
# The user makes the window larger with the editor's own corner, then smaller again with the host's
# window edge (the window manager resizes the host's window within the minimum GTK gives it).
read -r opened_w opened_h < <(size_of "$host")
editor_window=$(editor_window "$host")
[[ -n "$editor_window" ]] || fail "the editor's window carries no minimum size for the host"
echo "opened: host window ${opened_w}x${opened_h}, editor $(editor_size "$host")"

eval "$(xwininfo -id "$host" | awk '/Absolute upper-left X/ {print "hx=" $4} /Absolute upper-left Y/ {print "hy=" $4}')"
xdotool mousemove $((hx + opened_w - 4)) $((hy + opened_h - 4)) mousedown 1
sleep 0.3
for step in 1 2 3 4 5; do
    xdotool mousemove $((hx + opened_w - 4 + step * 60)) $((hy + opened_h - 4 + step * 40))
    sleep 0.2
done
xdotool mouseup 1
sleep 1.5
read -r large_w large_h < <(size_of "$host")
echo "corner dragged 300 x 200 further: host window ${large_w}x${large_h}, editor $(editor_size "$host")"
((large_w == opened_w + 300 && large_h == opened_h + 200)) && pass "the editor's corner makes the host's window larger" \
    || fail "the editor's corner did not make the host's window 300 x 200 larger"

xdotool windowsize "$host" $((opened_w - 50)) $((opened_h - 50))
sleep 1.5
read -r smaller_w smaller_h < <(size_of "$host")
echo "host window made $((opened_w - 50))x$((opened_h - 50)): host window ${smaller_w}x${smaller_h}, editor $(editor_size "$host")"
((smaller_w == opened_w - 50 && smaller_h == opened_h - 50)) && pass "the host's window can be made smaller again" \
    || fail "the host's window cannot be made smaller than ${smaller_w}x${smaller_h}"

xdotool windowsize "$host" 300 200
sleep 1.5
screenshot lv2-jalv-smallest
read -r editor_w editor_h < <(editor_size "$host")
echo "host window made 300x200: host window $(size_of "$host" | tr ' ' x), editor ${editor_w:-?}x${editor_h:-?}"
[[ "${editor_w:-} ${editor_h:-}" == "$minimum_width $minimum_height" ]] \
    && pass "the host's window stops at the editor's smallest size, ${minimum_width}x${minimum_height}" \
    || fail "at the smallest the editor is ${editor_w:-?}x${editor_h:-?}, not ${minimum_width}x${minimum_height}"

# --- focus ----------------------------------------------------------------------------------------
# The window back at its opening size; +FILE adds a generated WAV through the chooser (zenity), and a
# Space pressed after it closes must start playback: the editor's pixels then keep changing.
xdotool windowsize "$host" "$opened_w" "$opened_h"
sleep 1.5
sox -n -r 48000 -c 2 -b 16 "$sandbox/tone.wav" synth 20 sine 440 gain -6
eval "$(xwininfo -id "$editor_window" | awk '/Absolute upper-left X/ {print "ex=" $4} /Absolute upper-left Y/ {print "ey=" $4}')"
xdotool mousemove $((ex + 98)) $((ey + 19)) click 1 # +FILE
chooser=$(wait_for_window 'Choose a file')
if [[ -z "$chooser" ]]; then
    fail "+FILE opened no chooser"
else
    sleep 1
    xdotool windowfocus --sync "$chooser" key --window "$chooser" ctrl+l
    sleep 0.5
    xdotool type --window "$chooser" --delay 20 "$sandbox/tone.wav"
    xdotool key --window "$chooser" Return
    for _ in $(seq 50); do xdotool search --onlyvisible --name 'Choose a file' >/dev/null 2>&1 || break; sleep 0.2; done
    sleep 1.5
    still=$(xwd -id "$editor_window" -silent | md5sum)
    sleep 0.6
    [[ "$(xwd -id "$editor_window" -silent | md5sum)" == "$still" ]] \
        || fail "the editor's pixels change before anything plays (the check would prove nothing)"
    xdotool key space
    sleep 1
    first=$(xwd -id "$editor_window" -silent | md5sum)
    sleep 0.6
    screenshot lv2-jalv-playing-after-chooser
    [[ "$(xwd -id "$editor_window" -silent | md5sum)" != "$first" ]] \
        && pass "Space plays after the chooser closed, without a click into the editor" \
        || fail "Space after the chooser closed did not start playback (focus: $(xdotool getwindowfocus 2>/dev/null))"
fi

((failures == 0)) && echo "all checks passed" && exit 0
echo "--- jalv log"; tail -n 20 "$sandbox/jalv.log"
exit 1
