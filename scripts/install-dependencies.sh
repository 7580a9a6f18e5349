#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests, the host checks and the Debian package need
# (CPack runs dpkg-shlibdeps and file; the package test runs lintian, lv2ls and Ardour's scanners).
# Does nothing for packages that are already there, so it is cheap to run before every build.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source libtag1-dev libsndfile1-dev libsoxr-dev libebur128-dev
    liblo-dev liblo-tools
    libasound2-dev libjack-jackd2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libxcomposite-dev libfreetype6-dev libfontconfig1-dev libgl-dev libcurl4-openssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-crosextra-carlito fonts-dejavu-core zenity
    lilv-utils jalv jackd2 lv2-dev sox bc clang-format python3
    xvfb xdotool x11-apps x11-utils openbox dpkg-dev file lintian
)
if [[ "${REELBOX_WITH_HOSTS:-1}" == "1" ]]; then
    packages+=(ardour)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
