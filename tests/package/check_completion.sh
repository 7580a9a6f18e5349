#!/usr/bin/env bash
# The bash completion for reelbox-render (packaging/bash-completion/reelbox-render) against the
# built program: every long option that --help names is offered, a prefix completes to its option,
# and an option's value completes from the right choices. Runs in a plain bash, as the
# bash-completion package would source it (extglob on).
#
# Usage: check_completion.sh COMPLETION_FILE RENDER_EXE

set -uo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 COMPLETION_FILE RENDER_EXE" >&2
    exit 2
fi
readonly completion_file=$1 render_exe=$2
failures=0

# The completions offered for the words given, the last one being completed, one per line.
complete_words() {
    bash -c '
        shopt -s extglob
        source "$1"
        shift
        COMP_WORDS=(reelbox-render "$@")
        COMP_CWORD=$#
        _reelbox_render
        printf "%s\n" "${COMPREPLY[@]}"' _ "$completion_file" "$@" | sort
}

expect_eq() { # label actual expected
    if [[ "$2" == "$3" ]]; then
        printf '  ok        %s\n' "$1"
    else
        printf '  MISMATCH  %s: got [%s], expected [%s]\n' "$1" "${2//$'\n'/ }" "${3//$'\n'/ }"
        failures=$((failures + 1))
    fi
}

help_options=$("$render_exe" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
offered=$(complete_words --)
expect_eq "every long option of --help, and no other" "$offered" "$help_options"
expect_eq "--pl" "$(complete_words --pl)" --plot
expect_eq "--ver" "$(complete_words --ver)" $'--verbose\n--version'
expect_eq "--bits values" "$(complete_words --bits '')" $'16\n24\n32'

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/reelbox-completion.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
touch "$sandbox/show.xml" "$sandbox/take.WAV" "$sandbox/notes.txt" "$sandbox/picture.png"
mkdir "$sandbox/folder"
expect_eq "inputs: playlists, audio files and folders" "$(complete_words "$sandbox/")" \
    "$(printf '%s\n' "$sandbox/folder" "$sandbox/show.xml" "$sandbox/take.WAV" | sort)"
expect_eq "--plot: PNG files and folders" "$(complete_words --plot "$sandbox/")" \
    "$(printf '%s\n' "$sandbox/folder" "$sandbox/picture.png" | sort)"

if ((failures)); then
    echo "completion check: FAILED, $failures mismatch(es)"
    exit 1
fi
echo "completion check: all options and values complete"
