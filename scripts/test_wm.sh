#!/bin/bash
# Runs the checks that need a real window manager: the program's window on a
# private Xvfb server with openbox (the tests labelled wm). Builds into $1
# (default: build) first.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
scripts/install_deps.sh
scripts/build.sh "$BUILD_DIR"
ctest --test-dir "$BUILD_DIR" -L wm --no-tests=error --output-on-failure
