#!/usr/bin/env bash
# Checks that a built plug-in binary exports exactly its format's entry points: any other exported
# symbol (JUCE's, ours, or a standard library template) could be bound by the host to another
# plug-in's copy, and a missing one leaves the plug-in unloadable.
#
# Usage: check_exported_symbols.sh FORMAT BINARY    (FORMAT: VST3, VST or LV2)

set -uo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 FORMAT BINARY" >&2
    exit 2
fi

format=$1
binary=$2

case "$format" in
    VST3) expected="GetPluginFactory ModuleEntry ModuleExit" ;;
    VST) expected="VSTPluginMain main" ;;
    LV2) expected="lv2_descriptor lv2ui_descriptor" ;;
    *)
        echo "unknown format '$format'" >&2
        exit 2
        ;;
esac

if [[ ! -f "$binary" ]]; then
    echo "no such file: $binary" >&2
    exit 2
fi

if ! listing=$(nm -D --defined-only "$binary"); then
    echo "nm could not read $binary" >&2
    exit 2
fi

# The name is the last field; versioned names would carry an @VERSION suffix, which is kept so that
# a symbol exported under a version node does not pass for the plain one.
actual=$(awk 'NF { print $NF }' <<<"$listing" | sort -u)
wanted=$(tr ' ' '\n' <<<"$expected" | sort -u)

extra=$(comm -23 <(printf '%s\n' "$actual") <(printf '%s\n' "$wanted") | sed '/^$/d')
missing=$(comm -13 <(printf '%s\n' "$actual") <(printf '%s\n' "$wanted") | sed '/^$/d')

printf '%s exports %d symbol(s):\n%s\n' "$format" "$(sed '/^$/d' <<<"$actual" | wc -l)" "$actual"

status=0
if [[ -n "$extra" ]]; then
    printf '\nexported but not an entry point of %s:\n%s\n' "$format" "$extra"
    status=1
fi
if [[ -n "$missing" ]]; then
    printf '\nentry point of %s not exported:\n%s\n' "$format" "$missing"
    status=1
fi
exit $status
