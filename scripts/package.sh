#!/bin/bash
# Builds the Debian package of the program in the build folder $1 (default:
# build): only what is installed, then CPack's DEB generator, whose Depends
# line dpkg-shlibdeps works out. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
# CPack cannot read a file named in Japanese under the C locale.
export LC_ALL=C.UTF-8
BUILD_DIR=${1:-build}
scripts/install_deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --target vuvure vuvure_package_files >&2
rm -rf "$BUILD_DIR/package"
(cd "$BUILD_DIR" && cpack -G DEB >&2)
ls "$PWD/$BUILD_DIR"/package/vuvure_*.deb
