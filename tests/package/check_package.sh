#!/usr/bin/env bash
# The Debian package as a user meets it. Builds it from the build folder with CPack, checks its file
# list, its control fields (every shared library the binaries link has its package in Depends, every
# one they open by name at run time in Depends or Recommends) and lintian's verdict (no error),
# installs it with apt-get, checks that the real host loaders find the plug-ins in the system folders
# (lilv's lv2ls and lv2info in /usr/lib/lv2, Ardour's VST3 and VST2 scanners in /usr/lib/vst3 and
# /usr/lib/vst) and that the installed programs run, then removes it and checks that the machine's
# packages and the system folders are as they were.
#
# Needs root for apt-get (sudo when not run as root) and the Debian packages dpkg-dev, file,
# lintian, lilv-utils and ardour. The loaders run in a throw-away HOME and XDG folders, so no user's
# plug-ins are seen and nothing of the user's is written.
#
# Usage: check_package.sh BUILD_DIR VERSION LV2_URI DEMO_EXE

set -uo pipefail

if [[ $# -ne 4 ]]; then
    echo "usage: $0 BUILD_DIR VERSION LV2_URI DEMO_EXE" >&2
    exit 2
fi
build_dir=$(realpath -e "$1") || exit 2
readonly build_dir version=$2 lv2_uri=$3 demo_exe=$4
readonly package=reelbox
readonly deb_name="${package}_${version}_amd64.deb"
readonly ardour_lib=/usr/lib/ardour7
readonly loader_timeout=120

failures=0
section() { printf '\n===== %s =====\n' "$1"; }
pass() { printf '  ok        %s\n' "$1"; }
fail() {
    printf '  MISMATCH  %s\n' "$1"
    failures=$((failures + 1))
}
expect_eq() { # label actual expected
    if [[ "$2" == "$3" ]]; then pass "$1: $2"; else fail "$1: got '$2', expected '$3'"; fi
}
indent() { sed 's/^/  | /' "$@"; }
# Every package dpkg knows in a state other than not-installed, with its version.
installed_packages() {
    dpkg-query -W -f='${Package}:${Architecture} ${Version} ${db:Status-Status}\n' | grep -v ' not-installed$' | sort
}

# Installing and removing need root: CI runs as root, a developer through sudo.
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "installing a package needs root: run the package test as root or install sudo" >&2
        exit 1
    fi
    as_root=(sudo -n)
fi
missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps file lintian apt-get lv2ls lv2info readelf strings ldconfig \
    "$ardour_lib/ardour-vst3-scanner" "$ardour_lib/ardour-vst-scanner" timeout; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "missing tools: ${missing[*]}" >&2
    echo "install the Debian packages: dpkg-dev file lintian lilv-utils ardour (scripts/install-dependencies.sh)" >&2
    exit 1
fi
if [[ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" =~ ^(installed|half|unpacked|config-files|triggers) ]]; then
    echo "the package $package is already installed; remove it first (apt-get remove $package): this test" >&2
    echo "installs and removes it, and would not leave the machine as it found it" >&2
    exit 1
fi

# World-readable, so that apt's unprivileged download user can read the package file.
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/reelbox-package.XXXXXX")
chmod 755 "$sandbox"
installed=0
brought_in=""

# shellcheck disable=SC2317 # only ever called by the trap
cleanup() {
    if ((installed)); then
        echo "removing $package (and what apt brought in with it) after a failed step"
        # shellcheck disable=SC2086 # one package name per word
        DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove --purge -y -qq "$package" $brought_in \
            >/dev/null 2>&1
    fi
    rm -rf "$sandbox"
}
trap cleanup EXIT

system_paths=(/usr/lib/vst3/Reelbox.vst3 /usr/lib/lv2/Reelbox.lv2 /usr/lib/vst/Reelbox.so /usr/bin/reelbox
    /usr/bin/reelbox-render /usr/share/applications/reelbox.desktop /usr/share/doc/reelbox
    /usr/share/bash-completion/completions/reelbox-render /usr/share/icons/hicolor/scalable/apps/reelbox.svg)

# ---------------------------------------------------------------------------------------------------
section "build with CPack"

if ! (cd "$sandbox" && cpack --config "$build_dir/CPackConfig.cmake" -B "$sandbox/out") >"$sandbox/cpack.log" 2>&1; then
    indent "$sandbox/cpack.log"
    fail "cpack failed"
    exit 1
fi
built=("$sandbox"/out/"${package}"_*.deb)
expect_eq "package file" "$(basename "${built[0]}")" "$deb_name"
deb="$sandbox/out/$deb_name"
[[ -f "$deb" ]] || exit 1

# ---------------------------------------------------------------------------------------------------
section "file list"

expected_files=(
    ./usr/bin/reelbox
    ./usr/bin/reelbox-render
    ./usr/lib/lv2/Reelbox.lv2/dsp.ttl
    ./usr/lib/lv2/Reelbox.lv2/libReelbox.so
    ./usr/lib/lv2/Reelbox.lv2/manifest.ttl
    ./usr/lib/lv2/Reelbox.lv2/ui.ttl
    ./usr/lib/vst/Reelbox.so
    ./usr/lib/vst3/Reelbox.vst3/Contents/x86_64-linux/Reelbox.so
    ./usr/share/applications/reelbox.desktop
    ./usr/share/bash-completion/completions/reelbox-render
    ./usr/share/doc/reelbox/changelog.gz
    ./usr/share/doc/reelbox/copyright
    ./usr/share/icons/hicolor/scalable/apps/reelbox.svg
    ./usr/share/man/man1/reelbox-render.1.gz
    ./usr/share/man/man1/reelbox.1.gz
)
dpkg-deb -c "$deb" >"$sandbox/contents.txt"
actual_files=$(awk '$1 !~ /^d/ { print $6 }' "$sandbox/contents.txt" | sort)
if [[ "$actual_files" == "$(printf '%s\n' "${expected_files[@]}" | sort)" ]]; then
    pass "${#expected_files[@]} files, as expected"
else
    fail "file list differs (< expected, > in the package):"
    diff <(printf '%s\n' "${expected_files[@]}" | sort) <(echo "$actual_files") | indent
fi

# Owner root, programs executable, plug-in binaries and data not.
while read -r mode owner _ _ _ path _; do
    [[ "$mode" == d* ]] && continue
    expected_mode=-rw-r--r--
    [[ "$path" == ./usr/bin/* ]] && expected_mode=-rwxr-xr-x
    [[ "$mode" == "$expected_mode" ]] || fail "$path: mode $mode, expected $expected_mode"
    [[ "$owner" == root/root ]] || fail "$path: owner $owner, expected root/root"
done <"$sandbox/contents.txt"
pass "modes and owners checked"

# ---------------------------------------------------------------------------------------------------
section "control fields"

field() { dpkg-deb -f "$deb" "$1"; }
expect_eq "Package" "$(field Package)" "$package"
expect_eq "Version" "$(field Version)" "$version"
expect_eq "Architecture" "$(field Architecture)" amd64
expect_eq "Section" "$(field Section)" sound
if [[ -n "$(field Maintainer)" ]]; then pass "Maintainer: $(field Maintainer)"; else fail "no Maintainer"; fi
depends=$(field Depends)
# The package names of a Depends field, one per line.
package_names() { tr ',|' '\n' <<<"$1" | sed 's/(.*//; s/[[:space:]]//g; s/:.*//' | grep -v '^$'; }
in_list() { package_names "$2" | grep -qxF "$1"; }
echo "  Depends: $depends"

# Every library the binaries load, found as the linker would find it, and the package that has it.
mkdir -p "$sandbox/root"
dpkg-deb -x "$deb" "$sandbox/root"
needed=$(find "$sandbox/root" -type f -exec file {} + | sed -n 's/^\([^:]*\):.*ELF.*dynamically linked.*/\1/p' |
    while read -r binary; do readelf -d "$binary" | sed -n 's/.*Shared library: \[\(.*\)\].*/\1/p'; done | sort -u)
for soname in $needed; do
    path=$(ldconfig -p | awk -v name="$soname" '$1 == name && /x86-64/ { print $NF; exit }')
    owner=""
    [[ -n "$path" ]] && owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null)
    owner=${owner%%:*}
    if [[ -z "$owner" ]]; then
        fail "$soname: no package on this machine provides it"
    elif in_list "$owner" "$depends"; then
        pass "$soname -> $owner"
    else
        # dpkg-shlibdeps names the package the library's shlibs file names, which may in turn
        # depend on the one holding the file (libtag1v5 on libtag1v5-vanilla).
        via=""
        for dependency in $(package_names "$depends"); do
            if in_list "$owner" "$(dpkg-query -W -f='${Depends}' "$dependency" 2>/dev/null)"; then
                via=$dependency
                break
            fi
        done
        if [[ -n "$via" ]]; then pass "$soname -> $owner, through $via"; else
            fail "$soname comes from $owner, which is not in Depends nor a dependency of one"
        fi
    fi
done

# Libraries the binaries open by name at run time (JUCE's X11 libraries), which dpkg-shlibdeps
# cannot see: each one's package must be at least recommended.
recommends=$(field Recommends)
echo "  Recommends: $recommends"
opened=$(find "$sandbox/root" -type f -exec file {} + | sed -n 's/^\([^:]*\):.*ELF.*dynamically linked.*/\1/p' |
    while read -r binary; do strings -a "$binary" | grep -E '^lib[A-Za-z0-9_+-]+\.so\.[0-9]+$'; done | sort -u)
for soname in $(comm -23 <(echo "$opened") <(echo "$needed")); do
    path=$(ldconfig -p | awk -v name="$soname" '$1 == name && /x86-64/ { print $NF; exit }')
    owner=""
    [[ -n "$path" ]] && owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null)
    owner=${owner%%:*}
    if [[ -z "$owner" ]]; then
        fail "$soname (opened at run time): no package on this machine provides it"
    elif in_list "$owner" "$depends, $recommends"; then
        pass "$soname (opened at run time) -> $owner"
    else
        fail "$soname is opened at run time; its package $owner is neither in Depends nor in Recommends"
    fi
done

expect_eq "changelog's latest version" "$(zcat "$sandbox/root/usr/share/doc/reelbox/changelog.gz" | head -n 1 |
    sed -n 's/^reelbox (\([^)]*\)).*/\1/p')" "$version"
expect_eq "man page version" "$(zcat "$sandbox/root/usr/share/man/man1/reelbox-render.1.gz" | sed -n 's/^\.TH.*"Reelbox \([^"]*\)".*/\1/p')" \
    "$version"

# ---------------------------------------------------------------------------------------------------
section "lintian"

lintian --fail-on error --display-level '>=warning' "$deb" >"$sandbox/lintian.log" 2>&1
status=$?
grep -v 'running with root privileges' "$sandbox/lintian.log" | indent
errors=$(grep -c '^E: ' "$sandbox/lintian.log")
warnings=$(grep -c '^W: ' "$sandbox/lintian.log")
echo "  lintian: $errors error(s), $warnings warning(s)"
if ((status != 0 || errors != 0)); then fail "lintian reports errors (exit status $status)"; else pass "no lintian error"; fi

# ---------------------------------------------------------------------------------------------------
section "install with apt-get"

installed_packages >"$sandbox/before.txt"
for path in "${system_paths[@]}"; do
    [[ -e "$path" ]] && fail "$path exists before the package is installed"
done

(cd "$sandbox/out" && DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y "./$deb_name") >"$sandbox/apt.log" 2>&1
status=$?
installed=1
tail -n 5 "$sandbox/apt.log" | indent
if ((status != 0)); then
    indent "$sandbox/apt.log"
    fail "apt-get install failed with status $status"
    exit 1
fi
expect_eq "dpkg status" "$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$package")" "installed $version"
# Packages apt brought in besides ours, to be removed with it.
installed_packages >"$sandbox/installed.txt"
brought_in=$(comm -13 "$sandbox/before.txt" "$sandbox/installed.txt" | awk '{ print $1 }' | grep -v "^$package:")
[[ -n "$brought_in" ]] && echo "  apt also installed: $brought_in"

# ---------------------------------------------------------------------------------------------------
# The loaders see the system folders only.
export HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/config" XDG_CACHE_HOME="$sandbox/cache"
export XDG_DATA_HOME="$sandbox/data" XDG_STATE_HOME="$sandbox/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
unset LV2_PATH VST_PATH VST3_PATH LXVST_PATH

section "LV2 / lv2ls and lv2info (lilv) from /usr/lib/lv2"

timeout "$loader_timeout" lv2ls >"$sandbox/lv2ls.log" 2>&1
if grep -qxF "$lv2_uri" "$sandbox/lv2ls.log"; then pass "lv2ls lists $lv2_uri"; else
    indent "$sandbox/lv2ls.log"
    fail "lv2ls does not list $lv2_uri"
fi
timeout "$loader_timeout" lv2info "$lv2_uri" >"$sandbox/lv2info.log" 2>&1
expect_eq "lv2info binary" "$(sed -n 's/^[[:space:]]*Binary:[[:space:]]*//p' "$sandbox/lv2info.log" | head -n 1)" \
    "file:///usr/lib/lv2/Reelbox.lv2/libReelbox.so"
expect_eq "lv2info name" "$(sed -n 's/^[[:space:]]*Name:[[:space:]]*//p' "$sandbox/lv2info.log" | head -n 1)" Reelbox

section "VST3 / ardour-vst3-scanner in /usr/lib/vst3"

# Ardour lists the bundles of its VST3 folders (/usr/lib/vst3 among them) and scans each.
vst3_bundle=$(find /usr/lib/vst3 -maxdepth 1 -name 'Reelbox.vst3' -print -quit 2>/dev/null)
expect_eq "bundle in /usr/lib/vst3" "$vst3_bundle" /usr/lib/vst3/Reelbox.vst3
LD_LIBRARY_PATH="$ardour_lib" timeout "$loader_timeout" "$ardour_lib/ardour-vst3-scanner" -f "${vst3_bundle:-/nonexistent}" \
    >"$sandbox/vst3.log" 2>&1
expect_eq "scanner exit status" "$?" 0
vst3_info=$(find "$XDG_CACHE_HOME" -name '*.v3i' -exec grep -h -m 1 '<VST3Info ' {} + 2>/dev/null | head -n 1)
[[ -z "$vst3_info" ]] && indent "$sandbox/vst3.log"
expect_eq "VST3 name" "$(sed -n 's/.* name="\([^"]*\)".*/\1/p' <<<"$vst3_info")" Reelbox
expect_eq "VST3 vendor" "$(sed -n 's/.* vendor="\([^"]*\)".*/\1/p' <<<"$vst3_info")" ZelvarLabs
expect_eq "VST3 version" "$(sed -n 's/.* version="\([^"]*\)".*/\1/p' <<<"$vst3_info")" "$version"

section "VST2 / ardour-vst-scanner in /usr/lib/vst"

LD_LIBRARY_PATH="$ardour_lib" timeout "$loader_timeout" "$ardour_lib/ardour-vst-scanner" -f /usr/lib/vst/Reelbox.so \
    >"$sandbox/vst2.log" 2>&1
expect_eq "scanner exit status" "$?" 0
vst2_info=$(find "$XDG_CACHE_HOME" -name '*.v2i' -exec grep -h -m 1 '<VST2Info ' {} + 2>/dev/null | head -n 1)
[[ -z "$vst2_info" ]] && indent "$sandbox/vst2.log"
expect_eq "VST2 name" "$(sed -n 's/.* name="\([^"]*\)".*/\1/p' <<<"$vst2_info")" Reelbox

section "installed programs"

expect_eq "reelbox-render on the PATH" "$(command -v reelbox-render)" /usr/bin/reelbox-render
expect_eq "reelbox-render --version" "$(/usr/bin/reelbox-render --version)" "reelbox-render $version"
playlist=$("$demo_exe" "$sandbox/demo")
if /usr/bin/reelbox-render "$playlist" -o "$sandbox/demo.wav" --json >"$sandbox/render.json" 2>"$sandbox/render.log"; then
    expect_eq "demo render, tracks in its JSON" "$(grep -c '"start_samples"' "$sandbox/render.json")" 4
else
    indent "$sandbox/render.log"
    fail "the installed reelbox-render could not render the demo"
fi
if [[ -x /usr/bin/reelbox ]]; then pass "/usr/bin/reelbox is executable"; else fail "/usr/bin/reelbox is not executable"; fi

# The installed completion works from where bash-completion loads it (its options against --help are
# checked by the render_bash_completion test).
completion=$(bash -c '
    shopt -s extglob
    source /usr/share/bash-completion/completions/reelbox-render
    COMP_WORDS=(reelbox-render --pl); COMP_CWORD=1; _reelbox_render; echo "${COMPREPLY[*]}"' 2>&1)
expect_eq "installed completion of --pl" "$completion" --plot

# ---------------------------------------------------------------------------------------------------
section "remove"

# shellcheck disable=SC2086 # one package name per word
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove --purge -y "$package" $brought_in >"$sandbox/remove.log" 2>&1
status=$?
grep -v 'Reading database' "$sandbox/remove.log" | tail -n 3 | indent
expect_eq "apt-get remove status" "$status" 0
((status == 0)) && installed=0
state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)
expect_eq "dpkg status after removal" "${state:-not-installed}" not-installed
for path in "${system_paths[@]}"; do
    [[ -e "$path" ]] && fail "$path is left behind"
done
installed_packages >"$sandbox/after.txt"
if cmp -s "$sandbox/before.txt" "$sandbox/after.txt"; then pass "installed packages as before"; else
    fail "installed packages differ from before (< before, > after):"
    diff "$sandbox/before.txt" "$sandbox/after.txt" | indent
fi

echo
if ((failures)); then
    echo "package check: FAILED, $failures mismatch(es); see the MISMATCH lines above"
    exit 1
fi
echo "package check: built, installed, found by the hosts and removed cleanly"
exit 0
