#!/bin/bash
# Installs what is missing, builds, and runs every test headless; then the
# window-manager checks under Xvfb with openbox; then every fuzz target over
# its seed corpus once (a clang build of those targets only); then builds the Debian
# package, checks it (file list, desktop entry, AppStream metadata, lintian)
# and runs the installed program as a new user under Xvfb with openbox; then
# the headless tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
# File names in Japanese are read and listed alike under any caller locale.
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
scripts/install_deps.sh
export QT_QPA_PLATFORM=offscreen

scripts/build.sh build
ctest --test-dir build --output-on-failure -j 2 -LE wm
scripts/test_wm.sh build
scripts/fuzz.sh 0
deb=$(scripts/package.sh build)
scripts/check_package.sh build "$deb"
scripts/run_under_openbox.sh scripts/test_installed.sh "$deb"

export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
scripts/build.sh build-asan -DVUVURE_SANITIZE=ON -DVUVURE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-asan --output-on-failure -j 2 -LE wm
