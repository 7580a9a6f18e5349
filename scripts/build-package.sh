#!/usr/bin/env bash
# Builds the Debian package reelbox_<version>_amd64.deb with CPack from the normal Release build:
# the plug-ins for /usr/lib/vst3, /usr/lib/lv2 and /usr/lib/vst, the standalone and reelbox-render
# for /usr/bin, a desktop entry, the icon, man pages and bash completion. Its run-time dependencies
# come from dpkg-shlibdeps. Prints where the package is and how to install it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

build_dir=${REELBOX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)" --target Reelbox_All reelbox-render reelbox_packaged_files
(cd "$build_dir" && cpack)

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
package="$(cd "$build_dir" && pwd)/reelbox_${version}_amd64.deb"
echo
echo "Package: $package"
echo "Install: sudo apt-get install $package    (remove: sudo apt-get remove reelbox)"
